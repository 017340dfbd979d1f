/*
 * Records the name of each opening the platform layer reports, and makes a thread that opens the
 * held name wait on a condition variable until Release().
 */
#include "support/HeldOpening.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

#include "platform/DirEntries.h"

namespace testsupport {

HeldOpening::HeldOpening(std::string held) : held_(std::move(held)) {
  platform::SetOpenObserver([this](std::string_view name) {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.emplace_back(name);
    if (name != held_ || released_) return;
    ++holding_;
    // Bounded only so that a test that never lets go fails instead of hanging.
    changed_.wait_for(lock, std::chrono::minutes(1), [this] { return released_; });
    --holding_;
    changed_.notify_all();
  });
}

HeldOpening::~HeldOpening() {
  Release();
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::minutes(1), [this] { return holding_ == 0; });
  // Unlocked first, because an observer call on another thread may need mutex_ to finish while the
  // observer is being replaced.
  lock.unlock();
  platform::SetOpenObserver({});
}

void HeldOpening::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Stays true, so later openings of the held name are counted but not held.
  released_ = true;
  changed_.notify_all();
}

long HeldOpening::Opened(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::count(opened_.begin(), opened_.end(), name);
}

}  // namespace testsupport
