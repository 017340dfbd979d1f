// Holds the opening of one directory on whatever thread opens it (a disk that does not answer)
// until released; counts the openings of every directory while it lives. The platform calls its
// observer under a lock, so an opening on another thread waits while the held one is held.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

// Watches the platform layer's openings while it lives (one at a time: it replaces any other
// observer of them).
class HeldOpening {
 public:
  explicit HeldOpening(std::string held);
  // Releases the held opening and waits for it to return before the observer goes.
  ~HeldOpening();
  HeldOpening(const HeldOpening&) = delete;
  HeldOpening& operator=(const HeldOpening&) = delete;

  void Release();
  // How often `name` was opened (or began to be) since the object was made.
  long Opened(const std::string& name) const;

 private:
  std::string held_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> opened_;
  bool released_ = false;
  int holding_ = 0;
};

}  // namespace testsupport
