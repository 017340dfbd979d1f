// The command line read before the toolkit starts (no application object exists here, as in the
// program's own start): the argument, what passes on to the toolkit, the help, the version and
// the mistakes.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "vcl/CommandLine.h"

namespace {

// Feeds made-up command lines to TCommandLine and compares what comes out with fixed texts. Read()
// turns a list of strings into an argc/argv pair, lets the reader write to string streams, and
// copies the outcome into a Reading that the tests compare, mostly in loops over tables. An
// outcome takes one of three forms: no status and no output, status 0 with text on `out`, or
// status 1 with a message on `err`. The tests share only constants, so they may run in any order.
const TCommandLineInfo kInfo{.Name = "Tool",
                             .Version = "1.2.3",
                             .Description = "Looks at a directory.",
                             .Argument = "DIR",
                             .ArgumentHelp = "The directory to look at.",
                             .Switches = {{"fast", "Looks quickly."}}};

// Holds copies, so it can still be compared after Read() has returned and its TCommandLine, argv
// strings and streams are gone.
struct Reading {
  // No value means the program goes on to start; 0 follows help or version, 1 a mistake.
  std::optional<int> Status;
  // A missing argument and an empty one differ: {} reads as no value, {""} as "".
  std::optional<std::string> Argument;
  std::vector<std::string> Toolkit;  // what the toolkit's application gets
  std::string Out;
  std::string Err;
  bool Fast = false;  // the program's switch
};

// `arguments` is taken by value because the program's path goes in front and argv needs writable
// characters.
Reading Read(std::vector<std::string> arguments, const std::string& program = "/opt/bin/tool",
             const TCommandLineInfo& info = kInfo) {
  // Must come before the pointers are taken: inserting moves the strings, and pointers collected
  // earlier would dangle. For the same reason nothing may change `arguments` while `line` is in
  // use.
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  // argc leaves out the closing null pointer: {"dir"} gives argc 2 and an argv of three entries.
  TCommandLine line(static_cast<int>(arguments.size()), argv.data(), info, out, err);
  Reading reading{line.ExitStatus(), line.Argument(), {}, out.str(), err.str(), line.IsSet("fast")};
  // Checked on each read, whatever the arguments: a switch that `info` does not list counts as not
  // set.
  EXPECT_FALSE(line.IsSet("slow")) << "no such switch";
  for (int i = 0; i < line.ToolkitArgc(); ++i) reading.Toolkit.emplace_back(line.ToolkitArgv()[i]);
  // The list for the toolkit keeps the form of main()'s argv, with a null pointer just past its
  // last entry.
  EXPECT_EQ(line.ToolkitArgv()[line.ToolkitArgc()], nullptr);
  return reading;
}

struct StartCase {
  std::vector<std::string> Arguments;
  std::optional<std::string> Argument;
  std::vector<std::string> Toolkit;  // after the program
};

TEST(CommandLine, TakesTheArgumentAndPassesTheToolkitItsOwnOptions) {
  // A value joined by '=' reaches the toolkit as an entry of its own, split at the first '=':
  // "-qwindowtitle=a=b" becomes "-qwindowtitle" and "a=b", and "-style=" is followed by an empty
  // entry. The dashes stay as they were typed, one or two. The argument is both returned and
  // passed on, except after "--", where it is only returned.
  const std::vector<StartCase> cases = {
      {{}, std::nullopt, {}},
      {{"dir"}, "dir", {"dir"}},
      {{"-platform", "offscreen", "dir"}, "dir", {"-platform", "offscreen", "dir"}},
      {{"dir", "--platform", "offscreen"}, "dir", {"dir", "--platform", "offscreen"}},
      {{"--platform=offscreen", "-style", "fusion", "-nograb", "d"},
       "d",
       {"--platform", "offscreen", "-style", "fusion", "-nograb", "d"}},
      {{"-qwindowtitle", "T", "-display", ":9", "-geometry", "9x9", "-name", "n", "-platform", "p"},
       std::nullopt,
       {"-qwindowtitle", "T", "-display", ":9", "-geometry", "9x9", "-name", "n", "-platform",
        "p"}},
      {{"-stylesheet=a.qss", "-widgetcount", "-nograb", "-qmljsdebugger=port:1", "d"},
       "d",
       {"-stylesheet", "a.qss", "-widgetcount", "-nograb", "-qmljsdebugger", "port:1", "d"}},
      {{"-qwindowtitle=a=b", "-style="}, std::nullopt, {"-qwindowtitle", "a=b", "-style", ""}},
      // After "--" nothing is an option, and nothing reaches the toolkit to be taken for one.
      {{"--", "-reverse"}, "-reverse", {}},
      {{"-style", "fusion", "--", "-style"}, "-style", {"-style", "fusion"}},
      // An option's value is no end of the options.
      {{"-qwindowtitle", "--", "d"}, "d", {"-qwindowtitle", "--", "d"}},
      {{"-"}, "-", {"-"}},
      {{""}, "", {""}},
      // A file name's bytes come back unchanged, also where they are no UTF-8: two names that
      // differ only there are told apart.
      {{"-qwindowtitle", "a\xfe", "a\xff"}, "a\xff", {"-qwindowtitle", "a\xfe", "a\xff"}},
      {{"a\xff", "-qwindowtitle", "a\xfe"}, "a\xff", {"a\xff", "-qwindowtitle", "a\xfe"}},
      {{"Łąka \xc3"}, "Łąka \xc3", {"Łąka \xc3"}},
      // A name may begin with U+FEFF or U+FFFE: no byte order mark, it stays as it is.
      {{"\xef\xbb\xbf-dir"}, "\xef\xbb\xbf-dir", {"\xef\xbb\xbf-dir"}},
      {{"\xef\xbf\xbex", "-qwindowtitle", "x"},
       "\xef\xbf\xbex",
       {"\xef\xbf\xbex", "-qwindowtitle", "x"}},
  };
  for (const StartCase& c : cases) {
    const std::string shown = ::testing::PrintToString(c.Arguments);
    const Reading reading = Read(c.Arguments);
    EXPECT_EQ(reading.Status, std::nullopt) << shown;
    EXPECT_EQ(reading.Argument, c.Argument) << shown;
    std::vector<std::string> toolkit = c.Toolkit;
    // The table leaves out the program's path, but Read() returns it as the first entry.
    toolkit.insert(toolkit.begin(), "/opt/bin/tool");
    EXPECT_EQ(reading.Toolkit, toolkit) << shown;
    EXPECT_EQ(reading.Out + reading.Err, "") << shown;
  }
}

// One dash or two set the switch alike; after "--" the same word is the argument and the switch
// stays unset.
TEST(CommandLine, TheProgramsSwitchIsTakenWhereverItStandsBeforeTheEndOfTheOptions) {
  struct SwitchCase {
    std::vector<std::string> Arguments;
    bool Fast;
    std::optional<std::string> Argument;
  };
  const SwitchCase cases[] = {
      {{"--fast", "dir"}, true, "dir"},
      {{"dir", "-fast"}, true, "dir"},
      {{"-style", "fusion", "--fast"}, true, std::nullopt},
      {{"dir"}, false, "dir"},
      {{"--", "--fast"}, false, "--fast"},
  };
  for (const SwitchCase& c : cases) {
    const std::string shown = ::testing::PrintToString(c.Arguments);
    const Reading reading = Read(c.Arguments);
    EXPECT_EQ(reading.Status, std::nullopt) << shown;
    EXPECT_EQ(reading.Fast, c.Fast) << shown;
    EXPECT_EQ(reading.Argument, c.Argument) << shown;
    EXPECT_EQ(reading.Out + reading.Err, "") << shown;
  }
}

// Read() cannot build this case, as it puts a program path first. With no argv[0] to name the
// program, the warning begins with kInfo's name, "Tool", where the mistakes read with a path begin
// with its last part, "tool".
TEST(CommandLine, AnEmptyCommandLineStartsWithNothing) {
  std::ostringstream out, err;
  char* argv[] = {nullptr};
  TCommandLine line(0, argv, kInfo, out, err);
  EXPECT_EQ(line.ExitStatus(), std::nullopt);
  EXPECT_EQ(line.Argument(), std::nullopt);
  EXPECT_EQ(line.ToolkitArgc(), 0);
  line.Warn("something");
  EXPECT_EQ(err.str(), "Tool: something\n");
}

TEST(CommandLine, HelpTellsTheUsageOptionsAndArgumentOnStandardOutput) {
  // A directory given as well does not keep the help from being shown.
  for (const char* help : {"--help", "-h", "-help"}) {
    const Reading reading = Read({"dir", help});
    EXPECT_EQ(reading.Status, 0) << help;
    EXPECT_EQ(reading.Err, "") << help;
    // Searching backwards from position 0 can only match at the very start, so this tests a
    // prefix. The usage line shows the program's whole path.
    EXPECT_EQ(reading.Out.rfind("Usage: /opt/bin/tool [options] [DIR]\nLooks at a directory.\n", 0),
              0u)
        << reading.Out;
    for (const char* line :
         {"-h, --help", "--help-all", "-v, --version", "--fast         Looks quickly.",
          "DIR            The directory to look at."})
      EXPECT_NE(reading.Out.find(line), std::string::npos) << line << " in\n" << reading.Out;
    // The toolkit's options are listed by --help-all alone.
    EXPECT_EQ(reading.Out.find("--platform"), std::string::npos) << reading.Out;
  }
  const Reading all = Read({"--help-all"});
  EXPECT_EQ(all.Status, 0);
  for (const char* line :
       {"--platform <name[:options]>", "--style <style>", "--nograb", "--display <display>", "DIR"})
    EXPECT_NE(all.Out.find(line), std::string::npos) << line << " in\n" << all.Out;
  // Searched without dashes, so that any mention of the option would be found.
  EXPECT_EQ(all.Out.find("reverse"), std::string::npos) << "a refused option is offered";
}

TEST(CommandLine, VersionTellsTheNameAndVersionOnStandardOutput) {
  // The first element spells out its type because the list's element type is deduced from it; bare
  // braces alone would not compile.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"}, {"-v"}, {"-platform", "xcb", "dir", "--version"}}) {
    const Reading reading = Read(arguments);
    EXPECT_EQ(reading.Status, 0);
    EXPECT_EQ(reading.Out, "Tool 1.2.3\n");
    EXPECT_EQ(reading.Err, "");
  }
}

const std::string kNoMirror =
    "tool: Unsupported option 'reverse': the windows are laid out from left to right only.\n";

TEST(CommandLine, AMistakeEndsWithStatusOneAndOneLineOnStandardError) {
  // Unknown and refused options are quoted without dashes, 'bogus' for "--bogus", but messages
  // about a value quote the option as typed, '-platform' or '--fast'. A value given to "-reverse"
  // is reported before the refusal of the option itself.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus"}, "tool: Unknown option 'bogus'.\n"},
      {{"-x", "dir"}, "tool: Unknown option 'x'.\n"},
      {{"-platform"}, "tool: Missing value after '-platform'.\n"},
      {{"-reverse=yes"}, "tool: Unexpected value after '-reverse'.\n"},
      {{"--fast=yes", "dir"}, "tool: Unexpected value after '--fast'.\n"},
      // The toolkit would mirror only what it draws itself, not the components' layout.
      {{"-reverse"}, kNoMirror},
      {{"--reverse", "dir"}, kNoMirror},
      {{"dir", "-platform", "offscreen", "-reverse"}, kNoMirror},
      {{"one", "two"}, "tool: Unexpected argument 'two'.\n"},
  };
  for (const auto& [arguments, message] : cases) {
    const Reading reading = Read(arguments);
    EXPECT_EQ(reading.Status, 1) << message;
    EXPECT_EQ(reading.Err, message);
    EXPECT_EQ(reading.Out, "");
  }
}

// The program gives the command line's words in its own language; the parser's help and mistakes
// take them (only the descriptions of the toolkit's own options stay).
TEST(CommandLine, TheHelpAndTheMistakesTakeTheProgramsWords) {
  // A copy, so that kInfo keeps its own words for the last check.
  TCommandLineInfo info = kInfo;
  // In each text %1 marks the place of the varying part; in Usage that is the path, the options
  // marker and the argument together.
  info.Texts = {.Usage = "Uso: %1",
                .OptionsMarker = "[opciones]",
                .Options = "Opciones:",
                .Arguments = "Argumentos:",
                .HelpOption = "Muestra la ayuda.",
                .HelpAllOption = "Muestra la ayuda con las opciones de Qt.",
                .VersionOption = "Muestra la versión.",
                .UnknownOption = "Opción desconocida '%1'.",
                .UnknownOptions = "Opciones desconocidas: %1.",
                .MissingValue = "Falta el valor tras '%1'.",
                .UnexpectedValue = "Valor inesperado tras '%1'.",
                .UnexpectedArgument = "Argumento inesperado '%1'.",
                .MirrorRefused = "Opción no admitida '%1'."};
  const Reading help = Read({"--help-all"}, "/opt/bin/tool", info);
  EXPECT_EQ(help.Out.rfind("Uso: /opt/bin/tool [opciones] [DIR]\nLooks at a directory.\n", 0), 0u)
      << help.Out;
  // The full stop and line end after "ayuda" keep the --help text from being matched by the longer
  // --help-all one.
  for (const char* part : {"\nOpciones:\n", "  -h, --help ", " Muestra la ayuda.\n",
                           " Muestra la ayuda con las opciones de Qt.\n", " Muestra la versión.\n",
                           " The widget style: fusion, ...\n", "\nArgumentos:\n  DIR "})
    EXPECT_NE(help.Out.find(part), std::string::npos) << part << " in\n" << help.Out;
  // Two unknown options share one message in the plural, with their names joined by a comma: "-x",
  // "-y" gives "x, y".
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus"}, "tool: Opción desconocida 'bogus'.\n"},
      {{"-x", "-y"}, "tool: Opciones desconocidas: x, y.\n"},
      {{"-platform"}, "tool: Falta el valor tras '-platform'.\n"},
      {{"--fast=yes"}, "tool: Valor inesperado tras '--fast'.\n"},
      {{"-reverse"}, "tool: Opción no admitida 'reverse'.\n"},
      {{"one", "two"}, "tool: Argumento inesperado 'two'.\n"},
  };
  for (const auto& [arguments, message] : cases) {
    const Reading reading = Read(arguments, "/opt/bin/tool", info);
    EXPECT_EQ(reading.Status, 1) << message;
    EXPECT_EQ(reading.Err, message);
  }
  // Read again with the toolkit's own words: nothing of the program's stays behind.
  EXPECT_EQ(Read({"--bogus"}).Err, "tool: Unknown option 'bogus'.\n");
}

}  // namespace
