// One-level directory search: every entry with its raw-byte name, directory bit and size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct DirEntry {
  std::string_view Name;  // valid until the next call of Next()
  bool IsDirectory = false;
  std::int64_t Size = 0;  // apparent size of a non-directory; 0 for directories
};

// Lists one directory. Links are never followed, neither on the way to it nor in it; a
// subdirectory that is the root of another mount is not returned at all (see MountScope); "."
// and ".." are returned when the system lists them.
class DirSearch {
 public:
  DirSearch() = default;
  ~DirSearch();
  DirSearch(const DirSearch&) = delete;
  DirSearch& operator=(const DirSearch&) = delete;
  // `path` ends in '/'. False when it cannot be listed.
  bool Open(const std::string& path);
  // False when there are no more entries or the listing failed.
  bool Next(DirEntry& entry);
  void Close();

 private:
  struct State;
  State* state_ = nullptr;
};

}  // namespace platform
