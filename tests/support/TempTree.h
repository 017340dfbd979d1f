// A temporary directory tree for tests, built entry by entry and removed whatever its depth.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// A fresh directory under $TMPDIR (or /tmp), by a path without links, world-traversable, removed
// with everything in it when the object goes. Relative paths name entries below it; the
// directories on the way to a new entry are made as needed.
class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The directory's path, ending in '/'.
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + relative; }

  // Makes the directory (an existing one is kept) with `mode`; gives its path, ending in '/'.
  std::string Dir(const std::string& relative, unsigned mode = 0755) const;
  // A file of `size` bytes of 'x' (or a sparse one); an existing file is written over.
  void File(const std::string& relative, std::int64_t size) const;
  void Sparse(const std::string& relative, std::int64_t size) const;
  void Link(const std::string& relative, const std::string& target) const;
  // Another name for the existing entry `existing` (a hard link; a symbolic link is not followed).
  void HardLink(const std::string& relative, const std::string& existing) const;
  void Fifo(const std::string& relative) const;
  void Socket(const std::string& relative) const;
  void Chmod(const std::string& relative, unsigned mode) const;

 private:
  // Makes the missing directories above `relative`; gives its full path.
  std::string Parents(const std::string& relative) const;

  std::string path_;
};

// Removes a tree of any depth (no path grows, no descriptor is kept per level).
void RemoveTree(const std::string& path);

}  // namespace testsupport
