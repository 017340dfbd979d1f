/*
 * Takes a directory's kernel file handle as its identity, with device and inode number as the
 * fallback that Matches uses when Record got no handle.
 */
#include "platform/TreeWalkIdentity.h"

#include <sys/stat.h>

#include <cstring>

namespace platform::walk {

bool DirIdentity::HandleOf(int fd, Handle& handle) {
  // The call reads this as the room available and overwrites it with the handle's real length.
  handle.Head()->handle_bytes = MAX_HANDLE_SZ;
  int mountId = 0;
  return name_to_handle_at(fd, "", handle.Head(), &mountId, AT_EMPTY_PATH) == 0;
}

void DirIdentity::Record(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0) {
    dev_ = st.st_dev;
    ino_ = st.st_ino;
  }
  Handle handle;
  // Cleared first, so a failed call leaves no length from an earlier Record.
  handleBytes_ = 0;
  if (!HandleOf(fd, handle)) return;
  handleType_ = handle.Head()->handle_type;
  handleBytes_ = handle.Head()->handle_bytes;
  std::memcpy(handle_, handle.Head()->f_handle, handleBytes_);
}

bool DirIdentity::Matches(int fd) const {
  if (handleBytes_ == 0) {
    struct stat st;
    return fstat(fd, &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
  }
  // The walk never leaves its mount, so the handle alone names the directory.
  Handle handle;
  return HandleOf(fd, handle) && handle.Head()->handle_type == handleType_ &&
         handle.Head()->handle_bytes == handleBytes_ &&
         std::memcmp(handle.Head()->f_handle, handle_, handleBytes_) == 0;
}

}  // namespace platform::walk
