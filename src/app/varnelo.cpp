// Start-up: the application object, the main window, the bar info window and the message loop.
#include <exception>

#include "app/trelkin_.h"
#include "app/trelkin__.h"
#include "vcl/Forms.h"

int main() {
  try {
    Application->Initialize();
    Application->SetTitle("Varnelo");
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
