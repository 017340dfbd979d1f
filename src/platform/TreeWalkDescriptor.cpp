/*
 * Closes the held descriptor, if any, just once.
 */
#include "platform/TreeWalkDescriptor.h"

#include <unistd.h>

namespace platform::walk {

void Descriptor::Close() {
  if (fd_ >= 0) close(fd_);
  // The destructor calls Close again; -1 makes that a no-op.
  fd_ = -1;
}

}  // namespace platform::walk
