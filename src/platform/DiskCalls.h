// Calls that may reach a file system that does not answer (a network share whose server is gone
// blocks every call that reaches it, for ever). Each such call runs on a thread of its own while
// its caller waits for it until a deadline; a mount that has left a call waiting past its
// deadline is not asked again until that call returns, so stuck threads never pile up.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace platform {

using DiskClock = std::chrono::steady_clock;

// How long the program waits for a disk before it takes the call as failed.
inline constexpr std::chrono::milliseconds kDiskDeadline{2000};
// How long work that was told to stop may take to end before its mount counts as stuck.
inline constexpr std::chrono::milliseconds kStopGrace{1000};

// The mount that holds `path` (an absolute path), from the mount table alone: no disk is touched.
// Paths the program builds hold no links, so the longest mount point above a path is its mount.
// 0 when the table cannot tell (no table): such paths share one key.
std::uint64_t MountKeyOf(const std::string& path);

// A call in progress on one mount. While it lives the gate knows the call is out; it ends when
// the call returns. Made by BeginDiskCall; moves, never copies.
class DiskTicket {
 public:
  DiskTicket() = default;
  ~DiskTicket();
  DiskTicket(DiskTicket&& other) noexcept : id_(std::exchange(other.id_, 0)), key_(other.key_) {}
  DiskTicket& operator=(DiskTicket&& other) noexcept;
  DiskTicket(const DiskTicket&) = delete;
  DiskTicket& operator=(const DiskTicket&) = delete;
  explicit operator bool() const { return id_ != 0; }
  // The call ends now (else when the ticket goes).
  void Release();

 private:
  friend class DiskGate;
  DiskTicket(std::uint64_t id, std::uint64_t key) : id_(id), key_(key) {}
  std::uint64_t id_ = 0;
  std::uint64_t key_ = 0;
};

// A mount is stuck while one of its calls is out past its deadline, or was told to stop (its
// `stop` flag) and has not ended within kStopGrace since.
bool DiskStuck(const std::string& path);

// Begins a call on the mount of `path`: none when that mount is stuck. `stop`, when given, is the
// flag that tells the call's work to end; it must live as long as the ticket.
DiskTicket BeginDiskCall(const std::string& path, DiskClock::time_point deadline,
                         std::shared_ptr<const std::atomic<bool>> stop = nullptr);

// The same for the mount whose key (MountKeyOf) is `mountKey`.
DiskTicket BeginDiskCallOn(std::uint64_t mountKey, DiskClock::time_point deadline,
                           std::shared_ptr<const std::atomic<bool>> stop = nullptr);

// Waits until the mount of `path` is not stuck, then begins a call on it (with no deadline but
// `stop`'s); none when `stop` turned true first. For work the user started and may stop.
DiskTicket WaitAndBeginDiskCall(const std::string& path,
                                std::shared_ptr<const std::atomic<bool>> stop);

// Runs `then` once the mount of `path` is not stuck: at once on this thread when it is not,
// else on the thread whose call frees it. At most a few are kept for each mount: the oldest go.
void WhenDiskFree(const std::string& path, std::function<void()> then);

// Runs `task` on a thread of its own (made here, so it shares this thread's view of the mounts and
// its current directory), which may stay stuck in the kernel for as long as the disk does.
void RunOnDiskThread(std::function<void()> task);

// Runs `call` on a disk thread and waits for it until `wait` has passed. Nothing (without
// running it) when the mount of `path` is stuck; nothing when it does not answer in time: it
// then goes on alone, and its result is dropped. `call` must own what it uses.
template <class Result>
std::optional<Result> CallDisk(const std::string& path, std::function<Result()> call,
                               std::chrono::milliseconds wait = kDiskDeadline) {
  // Shared with the disk thread, which may still write it after the caller has given up.
  struct Shared {
    std::mutex Mutex;
    std::condition_variable Ended;
    bool Done = false;
    std::optional<Result> Value;
    DiskTicket Ticket;
  };
  const auto deadline = DiskClock::now() + wait;
  auto shared = std::make_shared<Shared>();
  shared->Ticket = BeginDiskCall(path, deadline);
  if (!shared->Ticket) return std::nullopt;
  RunOnDiskThread([shared, call = std::move(call)] {
    std::optional<Result> value;
    try {
      value.emplace(call());
    } catch (...) {
      // Taken as a call that failed: the caller gets nothing.
    }
    shared->Ticket.Release();
    std::lock_guard<std::mutex> lock(shared->Mutex);
    shared->Value = std::move(value);
    shared->Done = true;
    shared->Ended.notify_all();
  });
  std::unique_lock<std::mutex> lock(shared->Mutex);
  shared->Ended.wait_until(lock, deadline, [&shared] { return shared->Done; });
  if (!shared->Done) return std::nullopt;
  return std::move(shared->Value);
}

// Calls of the program's disk threads that have not returned yet (some may never return).
int DiskCallsOut();

}  // namespace platform
