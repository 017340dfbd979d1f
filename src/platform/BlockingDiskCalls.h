// Disk calls that block the thread that makes them, for threads that have no window to keep
// painted: a worker (the size report's measuring) and the program's start-up before any window
// exists (entering the directory named on the command line). Code on the GUI thread never makes
// them once a window exists: it asks through TApplication::AskDisk (vcl/Forms.h), which keeps the
// windows painted and honours Escape while it waits.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/DiskCalls.h"

namespace platform {

// Runs `call` on a disk thread and blocks this thread until it answers or `wait` has passed.
// Nothing (without running it) when the mount of `path` is stuck; nothing when it does not
// answer in time: it then goes on alone, and its result is dropped. `call` must own what it uses.
template <class Result>
std::optional<Result> CallDiskBlocking(
    const std::string& path, std::function<Result()> call,
    std::chrono::milliseconds wait = CurrentDiskTimings().Deadline) {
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

// Blocks this thread while the mount of `path` is stuck, then begins a call on it, with no
// deadline but `stop`'s: for work the user started and may stop, on a worker. None when `stop`
// turned true first. (It waits on the gate itself, in DiskCalls.cpp.)
DiskTicket BeginDiskCallBlocking(const std::string& path,
                                 std::shared_ptr<const std::atomic<bool>> stop);

}  // namespace platform
