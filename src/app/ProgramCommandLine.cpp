#include "app/ProgramCommandLine.h"

#include "app/Version.h"
#include "app/trelkin_.h"
#include "platform/EnterDirectory.h"

namespace {

constexpr const char* kSizeOnDisk = "size-on-disk";

}  // namespace

TCommandLineInfo ProgramCommandLineInfo() {
  return {.Name = kProgramName,
          .Version = kProgramVersion,
          .Description = "Shows how much disk space a directory takes.",
          .Argument = "DIR",
          .ArgumentHelp = "The directory to start in; by default the current directory.",
          .Switches = {{kSizeOnDisk,
                        "Shows every size as the space it takes on disk, as du counts it, "
                        "instead of the listed size (the view menu's \"Rozmiar na dysku\")."}}};
}

std::optional<int> UseCommandLine(const TCommandLine& commandLine) {
  if (commandLine.ExitStatus()) return commandLine.ExitStatus();
  if (const std::optional<std::string>& dir = commandLine.Argument()) {
    const platform::EnteredDirectory entered = platform::EnterDirectory(*dir);
    if (!entered.Entered) commandLine.Warn(*dir + ": " + entered.Failure);
  }
  return std::nullopt;
}

void ApplyCommandLine(const TCommandLine& commandLine, TForm1& window) {
  if (commandLine.IsSet(kSizeOnDisk)) window.StartWithSizeOnDisk();
}
