// varnelo-memory-bench DIR [ROUNDS]: the main window, offscreen, started in DIR's parent with
// Auto off, enters DIR by a double click on its entry and leaves it again with "..", ROUNDS
// times (default 5). Prints the process's resident memory at the start, then for each round the
// time until the list showed every subdirectory of DIR (and was painted), the largest resident
// memory seen while in DIR, and the resident memory once the parent's list shows again. Memory is
// the process's resident set (VmRSS), in MB of 1,048,576 bytes; the largest is VmHWM, which the
// program resets before each round where the kernel allows it.
//
// Only the main window's long-standing interface is used, so that the same program builds
// against an older revision of the tree.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Timing.h"
#include "WindowBench.h"
#include "app/trelkin_.h"
#include "app/trelkin__.h"
#include "vcl/Forms.h"

namespace {

using bench::CountSubdirs;
using bench::GoUp;
using bench::Now;
using bench::Sample;
using bench::Since;
using bench::TimeEnter;
using bench::WaitForRows;

// A figure of /proc/self/status ("VmRSS", "VmHWM"), in MB.
double StatusMegabytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1) / 1024;
  }
  return -1;
}

// Lets the peak resident set start again from the present one (Linux: "5" to clear_refs).
void ResetPeak() {
  const int fd = open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  if (write(fd, "5", 1) != 1) {
    // An older kernel: the peak stays the process's own.
  }
  close(fd);
}

// Runs the event loop a little, so that what was posted meanwhile (late answers, repaints) is
// done before memory is read.
void Settle() {
  const Sample start = Now();
  while (Since(start).Wall < 0.3) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc == 3 ? std::atoi(argv[2]) : 5;
  if (argc < 2 || argc > 3 || rounds < 1) {
    std::fprintf(stderr, "usage: varnelo-memory-bench DIR [ROUNDS]\n");
    return 2;
  }
  std::string dir = argv[1];
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::size_t slash = dir.rfind('/');
  const int subdirs = CountSubdirs(dir);
  if (slash == std::string::npos || slash == 0 || subdirs < 0) {
    std::fprintf(stderr, "varnelo-memory-bench: %s: not an absolute path of a directory below /\n",
                 argv[1]);
    return 1;
  }
  const std::string parent = dir.substr(0, slash);
  const std::string name = dir.substr(slash + 1);
  if (chdir(parent.c_str()) != 0) return 1;
  Application->Initialize(argc, argv);
  Application->CreateForm(Form1);
  Application->CreateForm(Form3);
  Form1->show();
  Form1->CheckBox1->SetChecked(false);  // Auto off: the selection measures nothing
  if (!WaitForRows(Form1->ListBox1->Items()->Count())) return 1;
  Settle();
  std::printf("%s (%d subdirectories), %d rounds in and out\n", dir.c_str(), subdirs, rounds);
  std::printf("start: %.0f MB\n", StatusMegabytes("VmRSS"));
  std::printf("%-6s %10s %10s %12s %14s\n", "round", "cpu s", "wall s", "peak in MB",
              "after out MB");
  for (int round = 1; round <= rounds; ++round) {
    ResetPeak();
    Sample sample;
    if (!TimeEnter(name, subdirs + 1, sample)) {
      std::fprintf(stderr, "varnelo-memory-bench: the list of %s never held its %d rows\n",
                   dir.c_str(), subdirs + 1);
      return 1;
    }
    Settle();
    const double peak = StatusMegabytes("VmHWM");
    if (!GoUp(name)) return 1;
    Settle();
    std::printf("%-6d %10.3f %10.3f %12.0f %14.0f\n", round, sample.Cpu, sample.Wall, peak,
                StatusMegabytes("VmRSS"));
    std::fflush(stdout);
  }
  delete Form1;
  Form1 = nullptr;
  delete Form3;
  Form3 = nullptr;
  return 0;
}
