// The size report's measurements, taken without a window: the drive's capacity and free space,
// the target's totals and each immediate subdirectory's size. The report command only shows
// them; they may be taken on any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Shell.h"
#include "platform/TreeWalk.h"

struct SizeReportRequest {
  std::string Target;        // the directory measured, ending in '/'
  int DriveNumber = 0;       // asked for the capacity and the free space
  bool WithSubdirs = false;  // the grid or the bars are on: measure each subdirectory too
  // The directory the list shows (the target's parent, or the target itself at a drive root):
  // where the target cannot be opened (gone since it was listed), the drive's figures are asked
  // of it, which lies on the same drive.
  std::string ListDirectory;
};

struct SubdirSize {
  std::string Name;              // without path
  platform::WalkFigures Totals;  // its whole tree's, as a walk of it alone counts them
  platform::IconKind Icon = platform::IconKind::None;  // what its row shows beside the name
};

struct SizeReport {
  std::int64_t Capacity = -1;    // -1: the query failed
  std::int64_t FreeSpace = -1;   // -1: the query failed
  platform::WalkFigures Totals;  // the target's bytes and files, and the directories below it
  // The target's immediate subdirectories in the directory list's order, each with the bytes of
  // its whole tree and its icon; empty unless WithSubdirs.
  std::vector<SubdirSize> Subdirs;
};

// Measures everything a report shows. First it waits while a call to the target's disk is stuck
// (a share that does not answer), and holds the disk as asked while it measures. When `cancel`
// turns true it ends soon, leaving partial figures for the caller to discard; `progress`, when
// given, follows what the walk has counted so far. Exceptions of the platform's queries pass
// through.
SizeReport MeasureSizeReport(const SizeReportRequest& request,
                             const std::atomic<bool>* cancel = nullptr,
                             platform::WalkProgress* progress = nullptr);

// Adds the bytes, files and directories of the whole tree at `path` (ending in '/') to `totals`;
// with `breakdown`, also tells what of it lies in each immediate subdirectory.
void SumDirectory(const std::string& path, platform::WalkFigures& totals,
                  const std::atomic<bool>* cancel = nullptr,
                  platform::WalkBreakdown* breakdown = nullptr,
                  platform::WalkProgress* progress = nullptr);

// The names of the immediate subdirectories of `dir`, "." and ".." left out, in the order the
// platform lists them.
std::vector<std::string> SubdirectoryNames(const std::string& dir);

// Test seam: called on the measuring thread with the path of each walk before it starts (a report
// walks once, its target), so a test can hold a report while it runs. An empty function removes
// it.
void SetWalkHook(std::function<void(const std::string& path)> hook);
