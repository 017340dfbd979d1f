// The disk gate: calls that may reach a file system that does not answer (a network share whose
// server is gone blocks every call that reaches it, for ever). Each such call runs on a thread of
// its own, a disk thread, while its caller waits for it until a deadline; a mount that has left a
// call out past its deadline is not asked again until that call returns, so stuck threads never
// pile up.
// This is what the ways of asking a disk build on, not one of them. Code on the GUI thread asks
// through TApplication::AskDisk (vcl/Forms.h), which waits with the windows painted and brings a
// late answer back to the GUI thread; a thread with no window to keep painted may block instead
// (BlockingDiskCalls.h).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace platform {

using DiskClock = std::chrono::steady_clock;

// How long the program waits on disks: the program runs with these; tests may set shorter ones.
struct DiskTimings {
  // How long a caller waits for a disk before it takes the call as failed.
  std::chrono::milliseconds Deadline{2000};
  // How long work that was told to stop may go without ending or coming back from the disk
  // before its mount counts as stuck: a request it had out gets as long to be answered as any
  // call gets (the deadline).
  std::chrono::milliseconds StopGrace{2000};
};

// The timings in force, read by every wait on a disk (on any thread).
DiskTimings CurrentDiskTimings();
// Test seam: replaces them; calls already out keep the deadlines they began with.
void SetDiskTimings(const DiskTimings& timings);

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
// `stop` flag) and has been silent for the stop grace since: neither ended nor come back from the
// disk. Work told to stop may finish the requests it has out (on a slow share each takes long);
// while it keeps saying it came back from one (DiskAnsweredWhileStopping) the mount is not stuck,
// and other calls go ahead beside it. Work stuck on a share that does not answer says nothing, so
// its mount counts as stuck and no thread piles up on it.
bool DiskStuck(const std::string& path);

// Work told to stop through `stop` came back from the disk: the calls begun with that flag are
// finishing, not stuck (see DiskStuck). Meant to be said once by each thread of the work when it
// sees the flag; does nothing for a flag that no call was begun with.
void DiskAnsweredWhileStopping(const std::atomic<bool>* stop);

// Begins a call on the mount of `path`: none when that mount is stuck. `stop`, when given, is the
// flag that tells the call's work to end; it must live as long as the ticket.
DiskTicket BeginDiskCall(const std::string& path, DiskClock::time_point deadline,
                         std::shared_ptr<const std::atomic<bool>> stop = nullptr);

// The same for the mount whose key (MountKeyOf) is `mountKey`.
DiskTicket BeginDiskCallOn(std::uint64_t mountKey, DiskClock::time_point deadline,
                           std::shared_ptr<const std::atomic<bool>> stop = nullptr);

// Runs `then` once the mount of `path` is not stuck: at once on this thread when it is not,
// else on the thread whose call frees it. At most a few are kept for each mount: the oldest go.
void WhenDiskFree(const std::string& path, std::function<void()> then);

// Runs `task` on a thread of its own (made here, so it shares this thread's view of the mounts and
// its current directory), which may stay stuck in the kernel for as long as the disk does.
void RunOnDiskThread(std::function<void()> task);

// Calls of the program's disk threads that have not returned yet (some may never return).
int DiskCallsOut();

}  // namespace platform
