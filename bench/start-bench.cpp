// varnelo-start-bench DIR [ROUNDS]: the main window started in DIR, and DIR entered from its
// parent by a double click on its entry, offscreen, for ROUNDS rounds (default 5) after one
// untimed round. Each is timed from the window's creation (or the double click) until the list
// holds every subdirectory of DIR and has been painted. Prints the median CPU time (the whole
// process's, every thread included) and the median wall time of each.
//
// Only the main window's long-standing interface is used, so that the same program builds
// against an older revision of the tree (bench/compare-revisions.sh).
#include <dirent.h>
#include <unistd.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Timing.h"
#include "app/trelkin_.h"
#include "app/trelkin__.h"
#include "vcl/Forms.h"

namespace {

using bench::Median;
using bench::Now;
using bench::Sample;
using bench::Since;

// The subdirectories of `dir` (what the list shows besides "..").
int CountSubdirs(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    if (entry->d_type == DT_DIR && name != "." && name != "..") ++count;
  }
  closedir(d);
  return count;
}

// Runs the event loop until the list holds `rows` rows, then paints the window. False after a
// minute without them.
bool WaitForRows(int rows) {
  const Sample start = Now();
  while (Form1->ListBox1->Items()->Count() != rows) {
    if (Since(start).Wall > 60) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  Form1->repaint();
  return true;
}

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

bool TimeEnter(const std::string& parent, const std::string& name, int rows, Sample& sample) {
  if (chdir(parent.c_str()) != 0) return false;
  OpenWindow();
  Form1->CheckBox1->SetChecked(false);  // Auto off: the selection measures nothing
  const int entry = Form1->ListBox1->FindExact(name);
  bool filled = false;
  if (entry > 0) {
    Form1->ListBox1->SetItemIndex(entry);
    QApplication::processEvents();
    const Sample before = Now();
    Form1->ListBox1DblClick(Form1->ListBox1);
    filled = WaitForRows(rows);
    sample = Since(before);
  }
  CloseWindow();
  return filled;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc == 3 ? std::atoi(argv[2]) : 5;
  if (argc < 2 || argc > 3 || rounds < 1) {
    std::fprintf(stderr, "usage: varnelo-start-bench DIR [ROUNDS]\n");
    return 2;
  }
  std::string dir = argv[1];
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::size_t slash = dir.rfind('/');
  const int subdirs = CountSubdirs(dir);
  if (slash == std::string::npos || slash == 0 || subdirs < 0) {
    std::fprintf(stderr, "varnelo-start-bench: %s: not an absolute path of a directory below /\n",
                 argv[1]);
    return 1;
  }
  const std::string parent = dir.substr(0, slash);
  const std::string name = dir.substr(slash + 1);
  const int rows = subdirs + 1;  // and ".."
  Application->Initialize(argc, argv);

  std::vector<double> startCpu, startWall, enterCpu, enterWall;
  for (int round = 0; round <= rounds; ++round) {
    Sample start, enter;
    if (!TimeStart(dir, rows, start) || !TimeEnter(parent, name, rows, enter)) {
      std::fprintf(stderr, "varnelo-start-bench: the list of %s never held its %d rows\n",
                   dir.c_str(), rows);
      return 1;
    }
    if (round == 0) continue;  // untimed: it warms the caches
    startCpu.push_back(start.Cpu);
    startWall.push_back(start.Wall);
    enterCpu.push_back(enter.Cpu);
    enterWall.push_back(enter.Wall);
  }
  std::printf("%s (%d subdirectories), %d rounds\n", dir.c_str(), subdirs, rounds);
  std::printf("%-10s %10s %10s\n", "", "cpu s", "wall s");
  std::printf("%-10s %10.3f %10.3f\n", "start", Median(startCpu), Median(startWall));
  std::printf("%-10s %10.3f %10.3f\n", "enter", Median(enterCpu), Median(enterWall));
  return 0;
}
