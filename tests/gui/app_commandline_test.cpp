// The start from a command line: the window opens in the directory named on it exactly as a start
// from that directory does, and as a start without it where that directory cannot be opened.
#include <cerrno>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/ProgramCommandLine.h"
#include "support/MainWindowTest.h"

namespace apptest {
namespace {

// What the window shows of its start directory.
struct StartView {
  std::string CurrentDir;
  std::string Edit;
  std::string Drive;
  std::vector<std::string> List;
  int Selected = -1;
  bool operator==(const StartView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StartView& view) {
  return out << view.CurrentDir << " | " << view.Edit << " | drive " << view.Drive << " | "
             << ::testing::PrintToString(view.List) << " selected " << view.Selected;
}

class CommandLineStartTest : public MainWindowTest {
 protected:
  // Started in `from` with `arguments` after the program's name, as main starts: the command line
  // used first, then the windows made (unless the command line ends the program).
  std::optional<int> StartWith(const std::string& from, std::vector<std::string> arguments) {
    EXPECT_EQ(::chdir(from.c_str()), 0) << from;
    arguments.insert(arguments.begin(), "varnelo");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    out.str("");
    err.str("");
    const TCommandLine commandLine(static_cast<int>(arguments.size()), argv.data(),
                                   ProgramCommandLineInfo(), out, err);
    const std::optional<int> status = UseCommandLine(commandLine);
    if (!status) {
      Application->CreateForm(Form1);
      ApplyCommandLine(commandLine, *Form1);
      Application->CreateForm(Form3);
    }
    return status;
  }

  StartView View() const {
    const int drive = Form1->ComboBox1->ItemIndex();
    return {Form1->CurrentDirectory(), Form1->Edit1->Text(),
            drive < 0 ? "" : Form1->ComboBox1->Items()->Strings(drive), ListEntries(),
            Form1->ListBox1->ItemIndex()};
  }

  // The window as a start from `dir` itself shows it.
  StartView PlainStart(const std::string& dir) {
    EXPECT_EQ(StartWith(dir, {}), std::nullopt);
    const StartView view = View();
    CloseWindows();
    return view;
  }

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

  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"../target"},
        {"-style", "fusion", "shortcut", "-qwindowtitle", "shortcut"},
        {drive + "target/", "-nograb"},
        {"--", "shortcut/"}}) {
    const std::string shown = ::testing::PrintToString(arguments);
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

  const std::vector<std::pair<std::string, int>> cases = {
      {"missing", ENOENT}, {"../file", ENOTDIR}, {"dangling", ENOENT}, {"", ENOENT}};
  for (const auto& [dir, error] : cases) {
    const std::string reason = std::generic_category().message(error);
    ASSERT_EQ(StartWith(start, {dir}), std::nullopt) << dir;
    EXPECT_EQ(View(), here) << dir;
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
  EXPECT_EQ(StartWith(start, {"-platform", "offscreen", "--help"}), 0);
  EXPECT_NE(out.str().find("[options] [DIR]"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("--size-on-disk"), std::string::npos) << out.str();
  EXPECT_EQ(StartWith(start, {"--no-such-option", "sub"}), 1);
  EXPECT_EQ(err.str(), "varnelo: Unknown option 'no-such-option'.\n");
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(platform::GetCurrentDir(), platform::WithoutClosingSlash(start));
}

}  // namespace
}  // namespace apptest
