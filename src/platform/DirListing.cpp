/*
 * Fetches raw directory records with getdents64.
 */
#include "platform/DirListing.h"

#include <unistd.h>

namespace platform {

long DirListing::Read(int fd) {
  const long n = getdents64(fd, buffer_, sizeof buffer_);
  // Storing -1 would put end() before begin().
  filled_ = n > 0 ? n : 0;
  return n;
}

}  // namespace platform
