// Start-up: the command line, the application object, the main window, the bar info window and
// the message loop. The command line is read before the toolkit starts, so the help and the
// version need no display; the toolkit's own options (-platform, -style, -display, ...) pass on
// to it.
#include <exception>

#include "app/ProgramCommandLine.h"
#include "app/Version.h"
#include "app/trelkin_.h"
#include "app/trelkin__.h"
#include "vcl/CommandLine.h"
#include "vcl/Forms.h"
#include "vcl/Translation.h"

int main(int argc, char** argv) {
  // The texts of the command line and of the windows in the user's language, where there is one.
  LoadTranslation("varnelo");
  TCommandLine commandLine(argc, argv, ProgramCommandLineInfo());
  if (const std::optional<int> status = UseCommandLine(commandLine)) return *status;
  try {
    Application->Initialize(commandLine.ToolkitArgc(), commandLine.ToolkitArgv());
    Application->SetTitle(kProgramName);
    // The installed desktop entry's name, so the desktop matches the window with the entry.
    Application->SetDesktopFileName(VARNELO_APP_ID);
    Application->CreateForm(Form1);
    ApplyCommandLine(commandLine, *Form1);
    Application->CreateForm(Form3);
    Application->Run();
  } catch (const std::exception& e) {
    Application->ShowException(e);
  } catch (...) {
    Application->ShowException(Exception(""));
  }
  return 0;
}
