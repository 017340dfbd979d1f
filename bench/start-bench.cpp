// varnelo-start-bench start|enter DIR [ROUNDS]: the main window started in DIR (start), or
// DIR entered from its parent by a double click on its entry (enter), offscreen. Each is timed
// from the window's creation (or the double click) until the list holds every subdirectory of DIR
// and has been painted. The first time in the process ("first", what a user meets after starting
// the program) is printed apart from the median of the ROUNDS (default 5) times after it
// ("again": a start in a new window, or an entering after going back up with ".."). CPU time is
// the whole process's, every thread included.
//
// Only the main window's long-standing interface is used, so that the same program builds
// against an older revision of the tree (bench/compare-revisions.sh).
#include <unistd.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Timing.h"
#include "WindowBench.h"
#include "app/trelkin_.h"
#include "app/trelkin__.h"
#include "vcl/Forms.h"

namespace {

using bench::CountSubdirs;
using bench::GoUp;
using bench::Median;
using bench::Now;
using bench::Sample;
using bench::Since;
using bench::TimeEnter;
using bench::WaitForRows;

void OpenWindow() {
  Application->CreateForm(Form1);
  Application->CreateForm(Form3);
  Form1->show();
}

void CloseWindow() {
  delete Form1;
  Form1 = nullptr;
  delete Form3;
  Form3 = nullptr;
  QApplication::processEvents();
}

bool TimeStart(const std::string& dir, int rows, Sample& sample) {
  if (chdir(dir.c_str()) != 0) return false;
  const Sample before = Now();
  OpenWindow();
  const bool filled = WaitForRows(rows);
  sample = Since(before);
  CloseWindow();
  return filled;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string mode = argc >= 2 ? argv[1] : "";
  const int rounds = argc == 4 ? std::atoi(argv[3]) : 5;
  if (argc < 3 || argc > 4 || rounds < 1 || (mode != "start" && mode != "enter")) {
    std::fprintf(stderr, "usage: varnelo-start-bench start|enter DIR [ROUNDS]\n");
    return 2;
  }
  std::string dir = argv[2];
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::size_t slash = dir.rfind('/');
  const int subdirs = CountSubdirs(dir);
  if (slash == std::string::npos || slash == 0 || subdirs < 0) {
    std::fprintf(stderr, "varnelo-start-bench: %s: not an absolute path of a directory below /\n",
                 argv[2]);
    return 1;
  }
  const std::string parent = dir.substr(0, slash);
  const std::string name = dir.substr(slash + 1);
  const int rows = subdirs + 1;  // and ".."
  Application->Initialize(argc, argv);

  Sample first;
  std::vector<double> cpu, wall;
  bool ok = true;
  if (mode == "start") {
    for (int round = 0; ok && round <= rounds; ++round) {
      Sample sample;
      ok = TimeStart(dir, rows, sample);
      if (round == 0)
        first = sample;
      else
        cpu.push_back(sample.Cpu), wall.push_back(sample.Wall);
    }
  } else {
    ok = chdir(parent.c_str()) == 0;
    if (ok) {
      OpenWindow();
      Form1->CheckBox1->SetChecked(false);  // Auto off: the selection measures nothing
      ok = WaitForRows(Form1->ListBox1->Items()->Count());
    }
    for (int round = 0; ok && round <= rounds; ++round) {
      Sample sample;
      ok = TimeEnter(name, rows, sample) && GoUp(name);
      if (round == 0)
        first = sample;
      else
        cpu.push_back(sample.Cpu), wall.push_back(sample.Wall);
    }
    CloseWindow();
  }
  if (!ok) {
    std::fprintf(stderr, "varnelo-start-bench: the list of %s never held its %d rows\n",
                 dir.c_str(), rows);
    return 1;
  }
  std::printf("%s %s (%d subdirectories), %d rounds after the first\n", mode.c_str(), dir.c_str(),
              subdirs, rounds);
  std::printf("%-14s %10s %10s\n", "", "cpu s", "wall s");
  std::printf("%-14s %10.3f %10.3f\n", (mode + "-first").c_str(), first.Cpu, first.Wall);
  std::printf("%-14s %10.3f %10.3f\n", (mode + "-again").c_str(), Median(cpu), Median(wall));
  return 0;
}
