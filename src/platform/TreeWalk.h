// The measurement engine: walks a whole tree and adds up its figures (WalkFigures.h).
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/WalkFigures.h"

namespace platform {

// One immediate subdirectory of a walk's start and what lies below it (Dirs: the directories
// below it, itself not included).
struct SubtreeTotals {
  std::string Name;  // without path
  WalkFigures Totals;
};

// A walk's totals split at its start, so that one walk gives a directory's total and each of its
// subdirectories' too. Each part holds what a walk of it alone would count: its own blocks
// (DiskBytes), and each file of several links once within the part (LinkRule::Once). So a file
// linked from two parts counts in both and once in the totals: then the totals are less than Own
// plus every subtree's; without such files they are that sum. A subdirectory that cannot be
// read, or that vanished since it was listed, counts in its own subtree's Unreadable or Vanished.
struct WalkBreakdown {
  WalkFigures Own;  // the start's own files and blocks; Dirs: its immediate subdirectories
  // Each immediate subdirectory that the walk met, in the order the start is listed in.
  std::vector<SubtreeTotals> Subdirs;
};

// How a file with more than one hard link (one inode under several names) counts.
enum class LinkRule {
  // Its sizes once per walk (and once within each part of a split walk), at whichever name the
  // walk meets first, as du does; only files with more than one link are remembered.
  Once,
  EveryLink  // its sizes once for every name, as du -l does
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
  // When given, kept up to date while the walk runs (another thread reads its Snapshot()), by
  // the same rules as the totals: it never runs past them.
  WalkProgress* Progress = nullptr;
  LinkRule Links = LinkRule::Once;
};

// Adds to `totals` (never resets them), wrapping as WalkFigures::Add does. `path` ends in '/'; a
// path with a link on its way adds nothing. An unreadable directory is counted by its parent, adds
// its own blocks and to Unreadable and nothing else, and is logged in the "platform.walk" category
// (off by default); a symbolic link is a file of its own size; a mount below the start is neither
// counted nor entered. Depth is limited by neither the path limit nor the open-file limit, and the
// call stack does not grow with it. The threads are started by the calling thread for this walk
// alone, and so share its view of the mounts; the totals do not depend on how many there are.
void WalkTree(const std::string& path, WalkFigures& totals, const WalkOptions& options = {});

}  // namespace platform
