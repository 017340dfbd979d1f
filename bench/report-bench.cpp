// varnelo-report-bench DIR [ROUNDS]: the size report of DIR run through the main window's menu
// item, offscreen, once with the pie alone and once with the pie, the grid and the bars, in
// alternating order for ROUNDS rounds (default 7) after one untimed round. Prints the median CPU
// time of each (the whole process's, every thread included, from getrusage), their ratio, and the
// median wall times. The time of a report includes painting the filled window.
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

// Sets the panes as the view menu leaves them; the report that the view change runs measures the
// ".." entry, which below a drive root measures nothing.
void SetPanes(bool allPanes) {
  Form1->ListBox1->SetItemIndex(0);
  Form1->Kolko1->SetChecked(true);
  Form1->Lista1->SetChecked(allPanes);
  Form1->Wykres21->SetChecked(allPanes);
  Form1->Wykres21->Click();
}

Sample TimeReport(int entry, bool allPanes) {
  SetPanes(allPanes);
  Form1->ListBox1->SetItemIndex(entry);
  QApplication::processEvents();
  const Sample before = Now();
  Form1->Pokarozmiarkatalogu1->Click();
  Form1->repaint();
  return Since(before);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc == 3 ? std::atoi(argv[2]) : 7;
  if (argc < 2 || argc > 3 || rounds < 1) {
    std::fprintf(stderr, "usage: varnelo-report-bench DIR [ROUNDS]\n");
    return 2;
  }
  std::string dir = argv[1];
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::size_t slash = dir.rfind('/');
  const std::string parent = slash == 0 ? "/" : dir.substr(0, slash);
  const std::string name = dir.substr(slash + 1);
  if (slash == std::string::npos || chdir(parent.c_str()) != 0) {
    std::fprintf(stderr, "varnelo-report-bench: %s: not an absolute path of a directory\n",
                 argv[1]);
    return 1;
  }
  Application->Initialize(argc, argv);
  Application->CreateForm(Form1);
  Application->CreateForm(Form3);
  Form1->show();
  Form1->CheckBox1->SetChecked(false);  // Auto off: a selection measures nothing by itself
  const int entry = Form1->ListBox1->FindExact(name);
  if (entry <= 0) {
    std::fprintf(stderr, "varnelo-report-bench: %s is not listed in %s\n", name.c_str(),
                 parent.c_str());
    return 1;
  }

  TimeReport(entry, true);
  const std::string label9 = Form1->Label9->Caption();
  std::vector<double> pieCpu, allCpu, pieWall, allWall;
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool allPanes = (round + turn) % 2 == 1;
      const Sample sample = TimeReport(entry, allPanes);
      (allPanes ? allCpu : pieCpu).push_back(sample.Cpu);
      (allPanes ? allWall : pieWall).push_back(sample.Wall);
    }
  }
  std::printf("report of %s (%s, %s files, %s directories, %d subdirectories), %d rounds\n",
              dir.c_str(), label9.c_str(), Form1->Label14->Caption().c_str(),
              Form1->Label16->Caption().c_str(), Form1->Series2->Count(), rounds);
  std::printf("%-22s %10s %10s\n", "panes", "cpu s", "wall s");
  std::printf("%-22s %10.3f %10.3f\n", "pie", Median(pieCpu), Median(pieWall));
  std::printf("%-22s %10.3f %10.3f\n", "pie, grid and bars", Median(allCpu), Median(allWall));
  std::printf("cpu ratio (all / pie): %.2f\n", Median(allCpu) / Median(pieCpu));
  delete Form1;
  delete Form3;
  return 0;
}
