// What the benchmarks of the main window share besides the timing: the subdirectories a list
// should show, the wait until it shows them, and going into an entry and back up.
#pragma once

#include <dirent.h>

#include <QApplication>
#include <QWindow>

#include <string>

#include "Timing.h"
#include "app/trelkin_.h"

namespace bench {

// The subdirectories of `dir` (what the list shows besides ".."); -1 when it cannot be listed.
inline int CountSubdirs(const std::string& dir) {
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

// Runs the event loop until the window is shown and its list holds `rows` rows, then paints the
// window. False after a minute without them.
inline bool WaitForRows(int rows) {
  const Sample start = Now();
  while (Form1->ListBox1->Items()->Count() != rows || Form1->windowHandle() == nullptr ||
         !Form1->windowHandle()->isExposed()) {
    if (Since(start).Wall > 60) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  Form1->repaint();
  return true;
}

// Enters the entry `name` of the list, timed until its `rows` rows show. False when the list has
// no such entry or the rows do not come within a minute.
inline bool TimeEnter(const std::string& name, int rows, Sample& sample) {
  const int entry = Form1->ListBox1->FindExact(name);
  if (entry <= 0) return false;
  Form1->ListBox1->SetItemIndex(entry);
  QApplication::processEvents();
  const Sample before = Now();
  Form1->ListBox1DblClick(Form1->ListBox1);
  const bool filled = WaitForRows(rows);
  sample = Since(before);
  return filled;
}

// Goes back up with "..", until the list shows the entry `name` again. False after a minute.
inline bool GoUp(const std::string& name) {
  Form1->ListBox1->SetItemIndex(0);
  Form1->ListBox1DblClick(Form1->ListBox1);
  const Sample start = Now();
  while (Form1->ListBox1->FindExact(name) <= 0) {
    if (Since(start).Wall > 60) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

}  // namespace bench
