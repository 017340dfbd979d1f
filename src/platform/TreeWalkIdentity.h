// Which directory a level of the walk was when its descriptor was closed, so that reopening the
// level finds that very directory again.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>

namespace platform::walk {

// A directory's file handle where its file system gives one: it carries the inode's generation,
// so a directory made later that gets the same inode number does not match. Where there is none,
// the device and inode number, which such a directory does match.
class DirIdentity {
 public:
  // Takes the identity of the open directory `fd`.
  void Record(int fd);
  // Whether `fd` is the directory recorded.
  bool Matches(int fd) const;
  // Whether Matches() can be trusted where nothing else checks the way (climbing through "..");
  // otherwise only the stored names may lead back to the directory.
  bool HasHandle() const { return handleBytes_ != 0; }

 private:
  // A file_handle with room for the longest handle.
  struct Handle {
    file_handle* Head() { return reinterpret_cast<file_handle*>(Storage); }
    alignas(file_handle) unsigned char Storage[sizeof(file_handle) + MAX_HANDLE_SZ];
  };
  static bool HandleOf(int fd, Handle& handle);

  dev_t dev_ = 0;
  ino_t ino_ = 0;
  int handleType_ = 0;
  unsigned handleBytes_ = 0;  // 0: no handle
  unsigned char handle_[MAX_HANDLE_SZ] = {};
};

}  // namespace platform::walk
