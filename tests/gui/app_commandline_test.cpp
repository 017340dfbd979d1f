// The start from a command line: the window opens in the directory named on it exactly as a start
// from that directory does, and as a start without it where that directory cannot be opened.
#include <cerrno>
#include <chrono>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/ProgramCommandLine.h"
#include "platform/DiskCalls.h"
#include "support/MainWindowTest.h"
#include "vcl/Translation.h"

namespace apptest {
namespace {

// What the window shows of its start directory.
struct StartView {
  std::string CurrentDir;
  std::string Edit;
  // The text of the drive list's selected item, or empty when no drive is selected.
  std::string Drive;
  std::vector<std::string> List;
  int Selected = -1;
  // Compares field by field, so one EXPECT_EQ on two views covers directory, edit text, drive,
  // list and selection together.
  bool operator==(const StartView&) const = default;
};

// GoogleTest prints a StartView through this operator when a comparison fails, so the message
// shows the differing field instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const StartView& view) {
  return out << view.CurrentDir << " | " << view.Edit << " | drive " << view.Drive << " | "
             << ::testing::PrintToString(view.List) << " selected " << view.Selected;
}

// Each test runs the program's start through StartWith, reads the result with View or from the
// captured streams, and calls CloseWindows before the next start that makes windows.
class CommandLineStartTest : public MainWindowTest {
 protected:
  // Started in `from` with `arguments` after the program's name, as main starts: the command line
  // used first, then the windows made (unless the command line ends the program).
  std::optional<int> StartWith(const std::string& from, std::vector<std::string> arguments) {
    // Relative directories such as "../target" are resolved from the process's current directory,
    // so it has to be set before the command line is used.
    EXPECT_EQ(::chdir(from.c_str()), 0) << from;
    arguments.insert(arguments.begin(), "varnelo");
    // The pointers refer to the strings' own buffers. The program's name is therefore inserted
    // first, and `arguments` must stay unchanged while argv is in use. The closing null pointer is
    // not part of the count passed on, as with main's argv.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Both streams are emptied so that what a test reads afterwards comes from this start alone.
    out.str("");
    err.str("");
    const TCommandLine commandLine(static_cast<int>(arguments.size()), argv.data(),
                                   ProgramCommandLineInfo(), out, err);
    const std::optional<int> status = UseCommandLine(commandLine);
    // No status means the start goes on; a status is the exit code of a start that ends here, and
    // then no form is made.
    if (!status) {
      Application->CreateForm(Form1);
      // Needs the main window to exist already, as it works on *Form1.
      ApplyCommandLine(commandLine, *Form1);
      Application->CreateForm(Form3);
    }
    return status;
  }

  // Needs a made main window, since it dereferences Form1. An ItemIndex below 0 means no drive is
  // selected and must not be used to index the items.
  StartView View() const {
    const int drive = Form1->ComboBox1->ItemIndex();
    return {Form1->CurrentDirectory(), Form1->Edit1->Text(),
            drive < 0 ? "" : Form1->ComboBox1->Items()->Strings(drive), ListEntries(),
            Form1->ListBox1->ItemIndex()};
  }

  // The window as a start from `dir` itself shows it.
  StartView PlainStart(const std::string& dir) {
    // Serves as the reference for the other starts. The view is copied before the windows close,
    // so it can be compared with later ones.
    EXPECT_EQ(StartWith(dir, {}), std::nullopt);
    const StartView view = View();
    CloseWindows();
    return view;
  }

  // Resetting the pointers makes a second call harmless, as deleting null does nothing, and keeps
  // later checks for a null Form1 meaningful.
  void CloseWindows() {
    delete Form1;
    Form1 = nullptr;
    delete Form3;
    Form3 = nullptr;
  }

  std::ostringstream out, err;
};

TEST_F(CommandLineStartTest, OpensInTheNamedDirectoryAsAStartFromThereWould) {
  const std::string start = tree.Dir("drive/start");
  tree.Dir("drive/target/b");
  tree.Dir("drive/target/a");
  tree.Link("drive/start/shortcut", "../target");
  const StartView there = PlainStart(drive + "target");
  EXPECT_EQ(there, (StartView{drive + "target/", drive + "target/", drive, {"..", "a", "b"}, 0}));

  // The same directory is reached by a relative path, by a link, by an absolute path with a
  // closing slash, and after "--". In the second case the last "shortcut" is the value of
  // -qwindowtitle, not a second directory. The link's view must equal the target's, so the window
  // shows drive/target/ and not drive/start/shortcut/.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"../target"},
        {"-style", "fusion", "shortcut", "-qwindowtitle", "shortcut"},
        {drive + "target/", "-nograb"},
        {"--", "shortcut/"}}) {
    const std::string shown = ::testing::PrintToString(arguments);
    // Stops the test on failure, because without the windows View would dereference a null Form1.
    ASSERT_EQ(StartWith(start, arguments), std::nullopt) << shown;
    EXPECT_EQ(View(), there) << shown;
    EXPECT_EQ(out.str() + err.str(), "") << shown;
    CloseWindows();
  }
}

TEST_F(CommandLineStartTest, ADirectoryThatCannotBeOpenedStartsWhereTheStartWouldWithoutIt) {
  const std::string start = tree.Dir("drive/start");
  tree.Dir("drive/start/sub");
  tree.File("drive/file", 1);
  tree.Link("drive/start/dangling", "../gone");
  const StartView here = PlainStart(start);
  EXPECT_EQ(here.CurrentDir, start);
  EXPECT_EQ(here.List, (std::vector<std::string>{"..", "sub"}));

  // Each name is paired with the errno its reason is built from. "../file" exists but is no
  // directory, "dangling" is a link whose target does not exist, and the empty name counts as
  // given rather than as absent.
  const std::vector<std::pair<std::string, int>> cases = {
      {"missing", ENOENT}, {"../file", ENOTDIR}, {"dangling", ENOENT}, {"", ENOENT}};
  for (const auto& [dir, error] : cases) {
    const std::string reason = std::generic_category().message(error);
    ASSERT_EQ(StartWith(start, {dir}), std::nullopt) << dir;
    EXPECT_EQ(View(), here) << dir;
    // The name appears as it was typed, so the empty one leaves "varnelo: : " before the reason.
    EXPECT_EQ(err.str(), "varnelo: " + dir + ": " + reason + "\n");
    EXPECT_EQ(out.str(), "");
    CloseWindows();
  }
}

// Every size is the listed size unless the command line asks for the size on disk; the view
// menu's item then starts checked.
TEST_F(CommandLineStartTest, SizeOnDiskStartsWithItsViewItemChecked) {
  const std::string start = tree.Dir("drive/start");
  tree.File("drive/start/sub/f", 100);
  for (const bool onDisk : {false, true}) {
    std::vector<std::string> arguments = {"-style", "fusion", "sub"};
    // Position 2 is behind "fusion", giving -style fusion --size-on-disk sub. One place earlier
    // the option would stand where -style expects its value.
    if (onDisk) arguments.insert(arguments.begin() + 2, "--size-on-disk");
    const std::string shown = ::testing::PrintToString(arguments);
    ASSERT_EQ(StartWith(start, arguments), std::nullopt) << shown;
    EXPECT_EQ(out.str() + err.str(), "") << shown;
    EXPECT_EQ(Form1->Rozmiarnadysku1->Checked(), onDisk) << shown;
    EXPECT_EQ(Form1->ShownSizes(), onDisk ? SizeRule::OnDisk : SizeRule::Listed) << shown;
    EXPECT_EQ(Form1->CurrentDirectory(), start + "sub/") << shown;
    CloseWindows();
  }
}

TEST_F(CommandLineStartTest, TheHelpAndTheVersionEndTheStartBeforeAnyWindow) {
  const std::string start = tree.Dir("drive/start");
  EXPECT_EQ(StartWith(start, {"--version"}), 0);
  EXPECT_EQ(out.str(), std::string("Varnelo ") + kProgramVersion + "\n");
  // The value "offscreen" belongs to -platform, and options before --help do not keep it from
  // ending the start with status 0.
  EXPECT_EQ(StartWith(start, {"-platform", "offscreen", "--help"}), 0);
  EXPECT_NE(out.str().find("[opcje] [KATALOG]"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("--size-on-disk"), std::string::npos) << out.str();
  EXPECT_EQ(StartWith(start, {"--no-such-option", "sub"}), 1);
  EXPECT_EQ(err.str(), "varnelo: Nieznana opcja 'no-such-option'.\n");
  // None of the three starts got as far as making a form, nor, as the next check shows, moved the
  // process out of the start directory.
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(platform::GetCurrentDir(), platform::WithoutClosingSlash(start));
}

// The help and every message of the command line speak the user's language: Polish, the
// program's own, unless the locale asks for English; the descriptions of Qt's own options stay
// Qt's.
TEST_F(CommandLineStartTest, TheHelpAndTheMessagesAreInTheLocalesLanguage) {
  const std::string start = tree.Dir("drive/start");
  tree.Dir("drive/start/sub");
  struct Language {
    std::string Locale;
    std::vector<std::string> Help;  // parts of --help-all
    // In the order of `mistakes`, followed by the message for the disk that does not answer: six
    // and one, seven in all.
    std::vector<std::string> Errors;
  };
  const std::vector<Language> languages = {
      {"pl_PL.UTF-8",
       {"Użycie: ", " [opcje] [KATALOG]\nPokazuje, ile miejsca na dysku zajmuje katalog.\n",
        "\nOpcje:\n", "  -h, --help ", " Wyświetla pomoc o opcjach wiersza poleceń.\n",
        " Wyświetla nazwę i wersję programu.\n", " The widget style: fusion, ...\n",
        "\nArgumenty:\n  KATALOG ", " Katalog, w którym program się otwiera;"},
       {"varnelo: Nieznana opcja 'x'.\n", "varnelo: Nieznane opcje: x, y.\n",
        "varnelo: Brak wartości po '-style'.\n",
        "varnelo: Nieoczekiwana wartość po '--size-on-disk'.\n",
        "varnelo: Nieobsługiwana opcja 'reverse': okna są układane tylko od lewej do prawej.\n",
        "varnelo: Nieoczekiwany argument 'two'.\n", "varnelo: sub: dysk nie odpowiada\n"}},
      {"en_US.UTF-8",
       {"Usage: ", " [options] [DIR]\nShows how much disk space a directory takes.\n",
        "\nOptions:\n", "  -h, --help ", " Displays help on commandline options.\n",
        " Displays version information.\n", " The widget style: fusion, ...\n",
        "\nArguments:\n  DIR ", " The directory to start in;"},
       {"varnelo: Unknown option 'x'.\n", "varnelo: Unknown options: x, y.\n",
        "varnelo: Missing value after '-style'.\n",
        "varnelo: Unexpected value after '--size-on-disk'.\n",
        "varnelo: Unsupported option 'reverse': the windows are laid out from left to right "
        "only.\n",
        "varnelo: Unexpected argument 'two'.\n", "varnelo: sub: the disk does not answer\n"}},
  };
  const std::vector<std::vector<std::string>> mistakes = {
      {"-x"}, {"-x", "-y"}, {"-style"}, {"--size-on-disk=yes"}, {"-reverse"}, {"one", "two"}};
  for (const Language& language : languages) {
    SCOPED_TRACE(language.Locale);
    // Polish texts are built in, so a failed load is accepted for a locale beginning with "pl";
    // any other locale must find its translation.
    ASSERT_TRUE(LoadTranslation("varnelo", language.Locale) || language.Locale.rfind("pl", 0) == 0);
    ASSERT_EQ(StartWith(start, {"--help-all"}), 0);
    for (const std::string& line : language.Help)
      EXPECT_NE(out.str().find(line), std::string::npos) << line << " in\n" << out.str();
    // rfind with position 0 can match only at the beginning, so this checks that the help opens
    // with the usage line.
    EXPECT_EQ(out.str().rfind(language.Help[0], 0), 0u) << out.str();
    std::vector<std::string> errors;
    for (const std::vector<std::string>& mistake : mistakes) {
      // StartWith empties `err` each time, so exactly this mistake's message is collected.
      EXPECT_EQ(StartWith(start, mistake), 1);
      errors.push_back(err.str());
    }
    // The start directory's disk with a call out past its deadline: it does not answer.
    platform::DiskTicket stuck =
        platform::BeginDiskCall(start, platform::DiskClock::now() - std::chrono::milliseconds(1));
    // The deadline is already 1 ms past, so the disk counts as stuck without any waiting. That
    // does not end the start: the window is still made and the reason goes to `err`.
    ASSERT_EQ(StartWith(start, {"sub"}), std::nullopt);
    // Held until the start is over, then released so that the next language does not begin with a
    // stuck disk.
    stuck.Release();
    errors.push_back(err.str());
    CloseWindows();
    EXPECT_EQ(errors, language.Errors);
    // Returns to the program's own texts before the next locale is loaded.
    UnloadTranslation();
  }
}

}  // namespace
}  // namespace apptest
