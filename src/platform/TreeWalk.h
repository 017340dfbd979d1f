// The measurement engine: walks a whole tree and adds its bytes, files and directories.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace platform {

struct WalkTotals {
  std::int64_t Bytes = 0;
  std::int32_t Files = 0;
  std::int32_t Dirs = 0;  // directories below the starting one
};

struct WalkOptions {
  // Worker threads; 0 takes one per core.
  unsigned Threads = 0;
  // When it turns true the walk ends soon, leaving partial totals for the caller to discard.
  const std::atomic<bool>* Cancel = nullptr;
};

// Adds to `totals` (never resets them). `path` ends in '/'; a path with a link on its way adds
// nothing. An unreadable directory is counted by its parent and adds nothing; a link is a file of
// its own size; a mount below the start is neither counted nor entered. Depth is limited by
// neither the path limit nor the open-file limit, and the call stack does not grow with it.
void WalkTree(const std::string& path, WalkTotals& totals, const WalkOptions& options = {});

}  // namespace platform
