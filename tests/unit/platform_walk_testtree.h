// Temporary trees for the directory search and walk tests, and ways to run a check in a
// child process (as an unprivileged user, with a lower open-file limit, in its own mounts).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/TreeWalk.h"

namespace walktest {

// A fresh directory under $TMPDIR (or /tmp), by a path without links, world-traversable, removed
// with everything in it when the object goes. Relative paths name entries below it.
class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The directory's path, ending in '/'.
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + relative; }

  void Dir(const std::string& relative, unsigned mode = 0755) const;
  void File(const std::string& relative, std::int64_t size) const;  // `size` bytes of 'x'
  void Sparse(const std::string& relative, std::int64_t size) const;
  void Link(const std::string& relative, const std::string& target) const;
  void Fifo(const std::string& relative) const;
  void Socket(const std::string& relative) const;
  void Chmod(const std::string& relative, unsigned mode) const;

 private:
  std::string path_;
};

// Removes a tree of any depth (no path grows, no descriptor is kept per level).
void RemoveTree(const std::string& path);

// Runs `body` in a forked child and returns what it returned, or nothing when the child failed.
std::optional<std::string> RunInChild(const std::function<std::string()>& body);
// The same, with the child running as the user and group "nobody" (65534) when started as root.
std::optional<std::string> RunAsNobody(const std::function<std::string()>& body);

// Runs `body` in a child with a fresh in-memory file system mounted on `tree`, where building and
// removing huge trees is quick, and which goes away with the child. Where mounting is not
// allowed, `body` works in `tree` on the disk instead.
std::optional<std::string> RunOnScratchFileSystem(const TempTree& tree,
                                                  const std::function<std::string()>& body);

// In a child: gives it mounts of its own (as root, or in a user namespace of its own), so that
// it may mount a file system for the test. False when the system does not allow it.
bool EnterPrivateMountNamespace();

// In a child: makes the openat2 system call fail as on kernels that lack it. False when the
// system does not allow the filter.
bool HideOpenat2();
// In a child: makes the statx system call fail as where a filter forbids it. False when the
// system does not allow the filter.
bool HideStatx();

// "bytes files directories".
std::string Text(const platform::WalkTotals& totals);

// Every walk test walks with these numbers of threads (0: as many as the walk takes by itself):
// the totals never depend on them.
inline constexpr unsigned kThreadCounts[] = {1, 2, 3, 8, 0};

// The totals of a walk with `threads` threads, as Text() writes them.
std::string WalkWith(const std::string& path, unsigned threads);

// The totals of the walk on one thread, or what another of kThreadCounts found instead.
std::string Walk(const std::string& path);

// Open descriptors of this process, to show that nothing leaks.
int OpenDescriptorCount();

// In a child: lowers the soft limit of open files.
void LowerOpenFileLimit(unsigned long limit);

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
