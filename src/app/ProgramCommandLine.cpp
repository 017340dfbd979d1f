#include "app/ProgramCommandLine.h"

#include "app/Version.h"
#include "platform/EnterDirectory.h"

TCommandLineInfo ProgramCommandLineInfo() {
  return {.Name = kProgramName,
          .Version = kProgramVersion,
          .Description = "Shows how much disk space a directory takes.",
          .Argument = "DIR",
          .ArgumentHelp = "The directory to start in; by default the current directory."};
}

std::optional<int> UseCommandLine(const TCommandLine& commandLine) {
  if (commandLine.ExitStatus()) return commandLine.ExitStatus();
  if (const std::optional<std::string>& dir = commandLine.Argument()) {
    const platform::EnteredDirectory entered = platform::EnterDirectory(*dir);
    if (!entered.Entered) commandLine.Warn(*dir + ": " + entered.Failure);
  }
  return std::nullopt;
}
