// Walks with every number of threads, and deep trees built without long paths, for the
// directory search and walk tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace walktest {

// Every walk test walks with these numbers of threads (0: as many as the walk takes by itself):
// the totals never depend on them.
inline constexpr unsigned kThreadCounts[] = {1, 2, 3, 8, 0};

// The totals of a walk with `threads` threads, as testsupport::Text writes them.
std::string WalkWith(const std::string& path, unsigned threads);

// The totals of the walk on one thread, or what another of kThreadCounts found instead.
std::string Walk(const std::string& path);

// "bytes files directories | unreadable vanished" of a walk with `threads` threads.
std::string Account(const std::string& path, unsigned threads);

// What a tree holds, counted while it is built.
struct Expected {
  std::int64_t Bytes = 0;
  std::int32_t Files = 0;
  std::int32_t Dirs = 0;
  std::string Text() const {
    return std::to_string(Bytes) + " " + std::to_string(Files) + " " + std::to_string(Dirs);
  }
};

// Creates the file `name` of `size` bytes (sparse) in the directory `dirFd`, and counts it.
void WriteFileAt(int dirFd, const char* name, std::int64_t size, Expected& expected);

// Builds `depth` nested directories named `name` below `top` with mkdirat/openat, so that no
// path ever gets long. `atLevel(fd, level)` may add entries to each (level 1 is the first).
Expected BuildChain(const std::string& top, int depth, const std::string& name,
                    const std::function<void(int, int, Expected&)>& atLevel);

// Every few levels a side directory with a file, and a file of its own: the walk has to come back
// up to each level after the chain below it and carry on there.
void SideBranches(int fd, int level, Expected& expected);

}  // namespace walktest
