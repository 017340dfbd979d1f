// The command line of a program on the toolkit, read before the toolkit starts: the help, the
// version, the program's own switches, one optional argument, and the toolkit's own options,
// which pass on to the toolkit.
#pragma once

#include <deque>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

// An option of the program's own that takes no value ("--size-on-disk").
struct TCommandLineSwitch {
  std::string Name;  // without its dashes
  std::string Help;
};

// The command line's own words, in the program's language; the toolkit's parser has them in
// English, as these start. Each %1 stands for what the text names: the program, an option.
struct TCommandLineTexts {
  std::string Usage = "Usage: %1";
  std::string OptionsMarker = "[options]";
  std::string Options = "Options:";
  std::string Arguments = "Arguments:";
  std::string HelpOption = "Displays help on commandline options.";
  std::string HelpAllOption = "Displays help including Qt specific options.";
  std::string VersionOption = "Displays version information.";
  std::string UnknownOption = "Unknown option '%1'.";
  std::string UnknownOptions = "Unknown options: %1.";
  std::string MissingValue = "Missing value after '%1'.";
  std::string UnexpectedValue = "Unexpected value after '%1'.";
  std::string UnexpectedArgument = "Unexpected argument '%1'.";
  std::string MirrorRefused =
      "Unsupported option '%1': the windows are laid out from left to right only.";
};

// What a program says of itself on its command line.
struct TCommandLineInfo {
  std::string Name;  // --version prints it before the version
  std::string Version;
  std::string Description;  // the line under the usage in the help
  std::string Argument;     // the optional argument's name in the help ("DIR")
  std::string ArgumentHelp;
  std::vector<TCommandLineSwitch> Switches;  // listed in the help after the version
  TCommandLineTexts Texts;
};

// Reads the command line at once, before anything connects to a display: the help and the version
// go to `out`, a mistake (an unknown option, a missing value, a second argument) goes to `err`
// after the program's name, as the toolkit's own parser writes them, in the words of the info's
// Texts (the descriptions of the toolkit's own options stay the toolkit's). Options may come in
// Qt's forms, "-name", "--name", "-name value" and "-name=value"; "--" ends the options. The
// toolkit's -reverse is refused as a mistake: the components lay out from left to right only.
class TCommandLine {
 public:
  TCommandLine(int argc, char** argv, const TCommandLineInfo& info, std::ostream& out = std::cout,
               std::ostream& err = std::cerr);
  TCommandLine(const TCommandLine&) = delete;
  TCommandLine& operator=(const TCommandLine&) = delete;

  // The status to end the program with at once: 0 once the help or the version is written, 1
  // after a mistake; nothing when the program should start.
  std::optional<int> ExitStatus() const { return exitStatus_; }
  // The argument, byte for byte as it was given (a file name need not be valid UTF-8).
  const std::optional<std::string>& Argument() const { return argument_; }
  // Whether the switch of that name (one of the program's Switches) was given.
  bool IsSet(const std::string& name) const;
  // The command line for the toolkit's application: the program and everything before the end of
  // the options, so the toolkit takes out its own options, and no argument after "--" is ever
  // taken for one of them; each of them in the form the toolkit reads. Both live as long as this
  // object.
  int& ToolkitArgc() { return toolkitArgc_; }
  char** ToolkitArgv() { return toolkitArgv_.data(); }
  // One line on the error stream after the program's name.
  void Warn(const std::string& text) const;

 private:
  void Parse(const std::vector<std::string>& raw, const TCommandLineInfo& info);
  void TakeToolkitArguments(int argc, char** argv);

  std::ostream* out_;
  std::ostream* err_;
  std::string programName_;
  std::optional<int> exitStatus_;
  std::optional<std::string> argument_;
  std::vector<std::string> switches_;  // those given
  int toolkitArgc_ = 0;
  std::vector<char*> toolkitArgv_;
  std::deque<std::string> owned_;  // toolkit arguments made here; a deque keeps them in place
};
