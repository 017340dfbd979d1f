/*
 * Runs walks and renders their totals as text, so that results can be compared as strings, and
 * builds deep trees through directory descriptors. The builders tally what they create in an
 * Expected, which BuildChain hands to its callback at each level so that additions land in the
 * same count. A failed creation, resize or open throws instead of leaving a wrong tally.
 */
#include "unit/platform_walk_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/TreeWalk.h"
#include "support/TotalsText.h"

namespace walktest {

namespace {

// Reads errno, so it must directly follow the call whose result it gets.
void CheckedCall(int rc, const char* what) {
  if (rc < 0) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

std::string WalkWith(const std::string& path, unsigned threads) {
  platform::WalkFigures totals;
  platform::WalkOptions options;
  options.Threads = threads;
  platform::WalkTree(path, totals, options);
  return testsupport::Text(totals);
}

std::string Walk(const std::string& path) {
  const std::string one = WalkWith(path, 1);
  // The counts include 1, so two single-threaded walks are compared as well.
  for (unsigned threads : kThreadCounts) {
    const std::string other = WalkWith(path, threads);
    if (other != one)
      return "one thread: " + one + ", " + std::to_string(threads) + " threads: " + other;
  }
  return one;
}

std::string Account(const std::string& path, unsigned threads) {
  platform::WalkFigures totals;
  platform::WalkOptions options;
  options.Threads = threads;
  platform::WalkTree(path, totals, options);
  return testsupport::Text(totals) + " | " + std::to_string(totals.Unreadable) + " " +
         std::to_string(totals.Vanished);
}

void WriteFileAt(int dirFd, const char* name, std::int64_t size, Expected& expected) {
  // O_EXCL makes a name that already exists fail rather than be counted twice.
  int fd = openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  CheckedCall(fd, "create");
  CheckedCall(ftruncate(fd, size), "ftruncate");
  close(fd);
  expected.Bytes += size;
  ++expected.Files;
}

Expected BuildChain(const std::string& top, int depth, const std::string& name,
                    const std::function<void(int, int, Expected&)>& atLevel) {
  Expected expected;
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  CheckedCall(fd, "open");
  for (int level = 1; level <= depth; ++level) {
    CheckedCall(mkdirat(fd, name.c_str(), 0755), "mkdirat");
    int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    CheckedCall(next, "openat");
    // Closing the parent once its child is open keeps the chain to two descriptors at any depth.
    close(fd);
    fd = next;
    ++expected.Dirs;
    if (atLevel) atLevel(fd, level, expected);
  }
  close(fd);
  return expected;
}

void SideBranches(int fd, int level, Expected& expected) {
  // Level 100 gets 9 bytes here and 1 in "side"; level 130 gets an empty file.
  if (level % 10 == 0) WriteFileAt(fd, "file", level % 13, expected);
  if (level % 100 == 0) {
    CheckedCall(mkdirat(fd, "side", 0755), "mkdirat");
    ++expected.Dirs;
    int side = openat(fd, "side", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    CheckedCall(side, "openat");
    WriteFileAt(side, "f", 1, expected);
    close(side);
  }
}

}  // namespace walktest
