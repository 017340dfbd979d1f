// varnelo-paint-bench DIR [REPAINTS]: the main window started in DIR, offscreen, with "Auto" off
// once its list holds every subdirectory of DIR. Prints what REPAINTS (default 10) repaints of the
// directory list cost: the threads they started (every thread of the process, Qt's own workers
// counted apart) and their wall time; then, for each of the keys End, Home and Down pressed in the
// list, the time until the list shows the moved selection (the key handled and the list repainted).
//
// Only the main window's long-standing interface is used, so that the same program builds
// against an older revision of the tree (bench/slow-share.sh).
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Timing.h"
#include "WindowBench.h"
#include "app/trelkin_.h"
#include "app/trelkin__.h"
#include "platform/DiskCalls.h"
#include "support/ThreadsStarted.h"
#include "vcl/Forms.h"

namespace {

using bench::CountSubdirs;
using bench::Now;
using bench::Sample;
using bench::Since;
using bench::WaitForRows;

// Presses `key` in the list and repaints it; the wall time of both.
double TimeKey(Qt::Key key) {
  const Sample before = Now();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(Form1->ListBox1, &press);
  QApplication::sendEvent(Form1->ListBox1, &release);
  Form1->ListBox1->viewport()->repaint();
  return Since(before).Wall;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int repaints = argc == 3 ? std::atoi(argv[2]) : 10;
  const int subdirs = argc >= 2 ? CountSubdirs(argv[1]) : -1;
  if (argc < 2 || argc > 3 || repaints < 1) {
    std::fprintf(stderr, "usage: varnelo-paint-bench DIR [REPAINTS]\n");
    return 2;
  }
  if (subdirs < 0 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "varnelo-paint-bench: %s: not a directory that can be listed\n", argv[1]);
    return 1;
  }
  Application->Initialize(argc, argv);
  Application->CreateForm(Form1);
  Application->CreateForm(Form3);
  Form1->show();
  const int rows = subdirs + 1;  // and ".."
  if (!WaitForRows(rows)) {
    std::fprintf(stderr, "varnelo-paint-bench: the list of %s never held its %d rows\n", argv[1],
                 rows);
    return 1;
  }
  Form1->CheckBox1->SetChecked(false);  // moving the selection measures nothing
  Form1->ListBox1->viewport()->repaint();
  // What the start began (the listing's thread, the drives' labels) ends first.
  for (int i = 0; i < 6000 && platform::DiskCallsOut() > 0; ++i)
    QApplication::processEvents(QEventLoop::AllEvents, 10);

  int drawn = 0;  // rows drawn by the list's own handler
  const TDrawItemEvent draw = Form1->ListBox1->OnDrawItem;
  Form1->ListBox1->OnDrawItem = [&drawn, draw](TObject* control, int index, const TRect& rect,
                                               TOwnerDrawState state) {
    ++drawn;
    draw(control, index, rect, state);
  };
  const long threadsBefore = testsupport::ThreadsStarted();
  const long qtThreadsBefore = testsupport::QtThreadsStarted();
  const Sample before = Now();
  for (int i = 0; i < repaints; ++i) Form1->ListBox1->viewport()->repaint();
  const Sample painted = Since(before);
  std::printf(
      "%s: %d entries in the list, %d repaints (%d rows drawn): %ld threads started "
      "(and %ld of Qt's own), %.1f ms wall\n",
      argv[1], rows, repaints, drawn, testsupport::ThreadsStarted() - threadsBefore,
      testsupport::QtThreadsStarted() - qtThreadsBefore, painted.Wall * 1000);
  for (const auto& [key, name] : {std::pair{Qt::Key_End, "End"}, std::pair{Qt::Key_Home, "Home"},
                                  std::pair{Qt::Key_Down, "Down"}}) {
    const double wall = TimeKey(key);
    std::printf("%-4s shows in %.1f ms (entry %d selected)\n", name, wall * 1000,
                Form1->ListBox1->ItemIndex());
  }
  delete Form1;
  Form1 = nullptr;
  delete Form3;
  Form3 = nullptr;
  // Calls still out on a slow disk must not hold the process's end.
  std::fflush(stdout);
  std::quick_exit(0);
}
