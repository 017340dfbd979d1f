// Short disk timings for a test that waits for a disk's deadline or for the grace of stopped
// work: while one lives, the program gives up on a silent disk within a fraction of a second
// instead of seconds. What it replaced comes back when it goes. (Calls of healthy disks still
// answer well within them.) One test of the program keeps the real deadline.
#pragma once

#include <chrono>

#include "platform/DiskCalls.h"

namespace testsupport {

class ShortDiskTimings {
 public:
  static constexpr platform::DiskTimings kTimings{.Deadline = std::chrono::milliseconds(200),
                                                  .StopGrace = std::chrono::milliseconds(100)};

  ShortDiskTimings() { platform::SetDiskTimings(kTimings); }
  ~ShortDiskTimings() { platform::SetDiskTimings(before_); }
  ShortDiskTimings(const ShortDiskTimings&) = delete;
  ShortDiskTimings& operator=(const ShortDiskTimings&) = delete;

 private:
  platform::DiskTimings before_ = platform::CurrentDiskTimings();
};

}  // namespace testsupport
