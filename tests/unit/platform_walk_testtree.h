// Temporary trees for the directory search and walk tests, and ways to run a check in a
// child process (as an unprivileged user, with a lower open-file limit, in its own mounts).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

// Open descriptors of this process, to show that nothing leaks.
int OpenDescriptorCount();

}  // namespace walktest
