// varnelo-share-bench list|escape|next DIR ROWS [ESCAPE_MS]: the main window started in DIR (a
// slow share's root, bench/share-stop.sh mounts it), offscreen; ROWS is what its list holds once
// filled, ".." counted.
//
//   list    prints how long after the start the list held its ROWS rows.
//   escape  once the list is filled, selects its second row with Auto on (the report of the first
//           subdirectory) and presses Escape ESCAPE_MS (default 1000) after it; prints the steady
//           clock's time of the Escape in nanoseconds ("escape-ns N", the clock that the test
//           share's log keeps) and stays, serving its events, for 40 s, so that whatever the
//           stopped report still asks of the share shows in that log.
//   next    as escape, then at once the third row (the next subdirectory's report): prints how
//           long after it was asked for its first running figures (a file counted) came, and
//           stops it with Escape once they came (or after 60 s).
//
// Only the main window's long-standing interface is used, so that the same program builds
// against an older revision of the tree.
#include <qpa/qwindowsysteminterface.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/trelkin_.h"
#include "app/trelkin__.h"
#include "vcl/Forms.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

void Escape() {
  using Queued = QWindowSystemInterface::AsynchronousDelivery;
  QWindow* window = Form1->windowHandle();
  QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, Qt::Key_Escape,
                                                 Qt::NoModifier, "\x1b");
  QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, Qt::Key_Escape,
                                                 Qt::NoModifier, "\x1b");
}

// Runs the event loop for `seconds`.
void Serve(double seconds) {
  const Clock::time_point from = Clock::now();
  while (SecondsSince(from) < seconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Runs the report of row `row` as a click with Auto on does, pressing Escape `escapeAfter` ms
// after it began (or, with a negative `escapeAfter`, once the first running figures came, at
// most 60 s after). Returns when the report has ended: the steady time of the Escape, and how
// long its first figures took (negative: none came).
struct Stopped {
  Clock::time_point Escaped;
  double FiguresAfter = -1;
};
Stopped RunReport(int row, int escapeAfter) {
  Stopped stopped;
  const Clock::time_point asked = Clock::now();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const std::string files = Form1->Label14->Caption();
    if (stopped.FiguresAfter < 0 && !files.empty() && files != "0")
      stopped.FiguresAfter = SecondsSince(asked);
    const bool due = escapeAfter >= 0 ? SecondsSince(asked) * 1000 >= escapeAfter
                                      : stopped.FiguresAfter >= 0 || SecondsSince(asked) > 60;
    if (due && stopped.Escaped == Clock::time_point()) {
      stopped.Escaped = Clock::now();
      Escape();
    }
  });
  poll.start(10);
  Form1->ListBox1->SetItemIndex(row);
  Form1->ListBox1Click(Form1->ListBox1);
  return stopped;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string mode = argc >= 4 ? argv[1] : "";
  if ((mode != "list" && mode != "escape" && mode != "next") || argc > 5) {
    std::fprintf(stderr, "usage: varnelo-share-bench list|escape|next DIR ROWS [ESCAPE_MS]\n");
    return 2;
  }
  const int rows = std::atoi(argv[3]);
  const int escapeAfter = argc == 5 ? std::atoi(argv[4]) : 1000;
  if (chdir(argv[2]) != 0) {
    std::fprintf(stderr, "varnelo-share-bench: %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  const Clock::time_point started = Clock::now();
  Application->Initialize(argc, argv);
  Application->CreateForm(Form1);
  Application->CreateForm(Form3);
  Form1->show();
  while (Form1->ListBox1->Items()->Count() != rows && SecondsSince(started) < 120)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  const double listed = SecondsSince(started);
  if (Form1->ListBox1->Items()->Count() != rows) {
    std::fprintf(stderr, "varnelo-share-bench: the list never held its %d rows\n", rows);
    std::fflush(stderr);
    std::quick_exit(1);
  }
  if (mode == "list") {
    std::printf("the list held its %d rows %.2f s after the start\n", rows, listed);
  } else {
    const Stopped first = RunReport(1, escapeAfter);
    std::printf("escape-ns %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           first.Escaped.time_since_epoch())
                                           .count()));
    std::fflush(stdout);
    if (mode == "escape") {
      Serve(40);
    } else {
      const Stopped next = RunReport(2, -1);
      if (next.FiguresAfter < 0)
        std::printf("the next report showed no figures within 60 s\n");
      else
        std::printf("the next report's first figures came %.2f s after it was asked for\n",
                    next.FiguresAfter);
    }
  }
  std::fflush(stdout);
  // Calls still out on a slow share must not hold the process's end.
  std::quick_exit(0);
}
