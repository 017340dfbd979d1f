// Start-up: the application object, the main window, the bar info window and the message loop.
// The program takes no arguments of its own; the toolkit's own options (-platform, -style,
// -display, ...) reach it through the command line handed on here.
#include <exception>

#include "app/Version.h"
#include "app/trelkin_.h"
#include "app/trelkin__.h"
#include "vcl/Forms.h"
#include "vcl/Translation.h"

int main(int argc, char** argv) {
  try {
    Application->Initialize(argc, argv);
    LoadTranslation("varnelo");  // the windows' texts in the user's language, where there is one
    Application->SetTitle(kProgramName);
    // The installed desktop entry's name, so the desktop matches the window with the entry.
    Application->SetDesktopFileName(VARNELO_APP_ID);
    Application->CreateForm(Form1);
    Application->CreateForm(Form3);
    Application->Run();
  } catch (const std::exception& e) {
    Application->ShowException(e);
  } catch (...) {
    Application->ShowException(Exception(""));
  }
  return 0;
}
