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
//
// What the listing itself tells is not asked again: an entry's type, and from the mount table
// which directories are mount points. What it does not tell (a file's size, the type of an entry
// of a listing that gives none) is asked for many entries at once, on several threads when the
// disk answers slowly (AskEach), so that a listing of a slow share takes a few of its requests
// rather than one for each entry.
class DirSearch {
 public:
  enum class Detail {
    Sizes,  // each file's size
    Kinds   // the kinds alone, Size 0 for every entry: no file is asked about
  };
  DirSearch() = default;
  ~DirSearch();
  DirSearch(const DirSearch&) = delete;
  DirSearch& operator=(const DirSearch&) = delete;
  // `path` ends in '/'. False when it cannot be listed.
  bool Open(const std::string& path, Detail detail = Detail::Sizes);
  // False when there are no more entries or the listing failed.
  bool Next(DirEntry& entry);
  void Close();

 private:
  struct State;
  bool ReadPart();
  State* state_ = nullptr;
};

}  // namespace platform
