// The measurement engine: walks a whole tree and adds its bytes, files and directories.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct WalkTotals {
  std::int64_t Bytes = 0;
  std::int32_t Files = 0;
  std::int32_t Dirs = 0;  // directories below the starting one
  // What the totals leave out, so that a short total says why (the "platform.walk" logging
  // category names each place): directories met but not readable (no permission, an I/O error),
  // and entries listed that were gone when the walk came to them (deleted, renamed, or a
  // subtree moved away while the walk was below it).
  std::int32_t Unreadable = 0;
  std::int32_t Vanished = 0;
};

// One immediate subdirectory of a walk's start and what lies below it (Dirs: the directories
// below it, itself not included).
struct SubtreeTotals {
  std::string Name;  // without path
  WalkTotals Totals;
};

// A walk's totals split at its start, so that one walk gives a directory's total and each of its
// subdirectories' too: the whole is Own plus every subtree's totals.
struct WalkBreakdown {
  WalkTotals Own;  // the start's own files; Dirs: its immediate subdirectories
  // Each immediate subdirectory that the walk met, in the order the start is listed in.
  std::vector<SubtreeTotals> Subdirs;
};

// What a walk has counted so far, for another thread to show while it runs (a few times a second).
// The walk adds to it as it goes: after each directory's listing and each listing buffer of a
// large one, never entry by entry. It counts the whole tree, split or not, and when the walk
// returns it has added exactly the bytes, files and directories that it added to the totals.
// It is never reset: a fresh record starts at zero.
struct WalkProgress {
  std::atomic<std::uint64_t> Bytes{0};
  std::atomic<std::uint32_t> Files{0};
  std::atomic<std::uint32_t> Dirs{0};  // as WalkTotals::Dirs
};

struct WalkOptions {
  // Worker threads. 0 takes one per CPU that the process may use (its CPU affinity and its
  // cgroups' CPU quota), and more while the walk waits on the disk; 1 walks on the calling thread
  // alone. Fewer are used where the open-file limit leaves too few descriptors for them.
  unsigned Threads = 0;
  // When it turns true the walk ends soon, leaving partial totals for the caller to discard.
  const std::atomic<bool>* Cancel = nullptr;
  // When given, filled with the walk's totals split at its start (emptied first).
  WalkBreakdown* Breakdown = nullptr;
  // When given, kept up to date while the walk runs (read it with relaxed loads).
  WalkProgress* Progress = nullptr;
};

// Adds to `totals` (never resets them). `path` ends in '/'; a path with a link on its way adds
// nothing. An unreadable directory is counted by its parent, adds nothing else but to Unreadable,
// and is logged in the "platform.walk" category (off by default); a link is a file of
// its own size; a mount below the start is neither counted nor entered. Depth is limited by
// neither the path limit nor the open-file limit, and the call stack does not grow with it.
// The threads are started by the calling thread for this walk alone, and so share its view of
// the mounts; the totals do not depend on how many there are.
void WalkTree(const std::string& path, WalkTotals& totals, const WalkOptions& options = {});

}  // namespace platform
