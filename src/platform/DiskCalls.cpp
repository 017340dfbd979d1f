#include "platform/DiskCalls.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/BlockingDiskCalls.h"
#include "platform/Drives.h"

namespace platform {

namespace {

// Callbacks kept for a stuck mount: enough for every kind of question the program asks of one.
constexpr std::size_t kMostWaitingForFree = 8;
// How often a wait for a stuck mount looks at its stop flag.
constexpr auto kStopPoll = std::chrono::milliseconds(20);

}  // namespace

// What is out on each mount, and who waits for a stuck one to answer again. Lives as long as
// the process: calls stuck in the kernel may return at any time, even while it ends.
class DiskGate {
 public:
  static DiskGate& Instance() {
    static DiskGate* gate = new DiskGate;
    return *gate;
  }

  DiskTicket Begin(std::uint64_t key, DiskClock::time_point deadline,
                   std::shared_ptr<const std::atomic<bool>> stop) {
    std::lock_guard<std::mutex> lock(mutex_);
    Mount& mount = mounts_[key];
    if (Stuck(mount, DiskClock::now())) return {};
    return Add(key, mount, deadline, std::move(stop));
  }

  DiskTicket WaitAndBegin(std::uint64_t key, std::shared_ptr<const std::atomic<bool>> stop) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (stop && stop->load(std::memory_order_relaxed)) return {};
      Mount& mount = mounts_[key];
      if (!Stuck(mount, DiskClock::now()))
        return Add(key, mount, DiskClock::time_point::max(), std::move(stop));
      freed_.wait_for(lock, kStopPoll);
    }
  }

  bool IsStuck(std::uint64_t key) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = mounts_.find(key);
    return found != mounts_.end() && Stuck(found->second, DiskClock::now());
  }

  void WhenFree(std::uint64_t key, std::function<void()> then) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Mount& mount = mounts_[key];
      if (Stuck(mount, DiskClock::now())) {
        if (mount.WaitingForFree.size() == kMostWaitingForFree) mount.WaitingForFree.pop_front();
        mount.WaitingForFree.push_back(std::move(then));
        return;
      }
    }
    then();
  }

  void Answered(const std::atomic<bool>* stop) {
    std::lock_guard<std::mutex> lock(mutex_);
    const DiskClock::time_point now = DiskClock::now();
    for (auto& [key, mount] : mounts_)
      for (Call& call : mount.Calls)
        if (call.Stop.get() == stop) call.LastAnswer = now;
  }

  void End(std::uint64_t id, std::uint64_t key) {
    std::deque<std::function<void()>> freed;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Mount& mount = mounts_[key];
      mount.Calls.erase(std::remove_if(mount.Calls.begin(), mount.Calls.end(),
                                       [id](const Call& call) { return call.Id == id; }),
                        mount.Calls.end());
      if (!Stuck(mount, DiskClock::now())) freed.swap(mount.WaitingForFree);
    }
    freed_.notify_all();
    for (auto& then : freed) then();
  }

 private:
  struct Call {
    std::uint64_t Id = 0;
    DiskClock::time_point Deadline;
    std::shared_ptr<const std::atomic<bool>> Stop;
    std::optional<DiskClock::time_point> StopSeen;  // when the stop flag was first seen set
    // When its work, told to stop, last said it came back from the disk.
    DiskClock::time_point LastAnswer;
  };
  struct Mount {
    std::vector<Call> Calls;
    std::deque<std::function<void()>> WaitingForFree;
  };

  DiskTicket Add(std::uint64_t key, Mount& mount, DiskClock::time_point deadline,
                 std::shared_ptr<const std::atomic<bool>> stop) {
    const std::uint64_t id = nextId_++;
    mount.Calls.push_back(Call{id, deadline, std::move(stop), std::nullopt, {}});
    return DiskTicket(id, key);
  }

  // A call told to stop is stuck once it has been silent for its grace: neither ended nor come
  // back from the disk since it was first seen told, or since it last came back.
  static bool Stuck(Mount& mount, DiskClock::time_point now) {
    bool stuck = false;
    const auto grace = CurrentDiskTimings().StopGrace;
    for (Call& call : mount.Calls) {
      if (now > call.Deadline) stuck = true;
      if (call.Stop && call.Stop->load(std::memory_order_relaxed)) {
        if (!call.StopSeen) call.StopSeen = now;
        const DiskClock::time_point heard = std::max(*call.StopSeen, call.LastAnswer);
        if (now > heard + grace) stuck = true;
      }
    }
    return stuck;
  }

  std::mutex mutex_;
  std::condition_variable freed_;
  std::map<std::uint64_t, Mount> mounts_;
  std::uint64_t nextId_ = 1;
};

namespace {

// Calls that have not returned yet. Each runs on a thread of its own, made by the thread that
// asks, so that it sees what its caller sees (a thread's mounts and current directory are those of
// the thread that made it), and a stuck call keeps only its own thread.
std::atomic<int> g_callsOut{0};

// The timings in force, in milliseconds: read on every thread that waits on a disk.
std::atomic<std::int64_t> g_deadline{DiskTimings{}.Deadline.count()};
std::atomic<std::int64_t> g_stopGrace{DiskTimings{}.StopGrace.count()};

}  // namespace

DiskTimings CurrentDiskTimings() {
  using std::chrono::milliseconds;
  return {.Deadline = milliseconds(g_deadline.load(std::memory_order_relaxed)),
          .StopGrace = milliseconds(g_stopGrace.load(std::memory_order_relaxed))};
}

void SetDiskTimings(const DiskTimings& timings) {
  g_deadline.store(timings.Deadline.count(), std::memory_order_relaxed);
  g_stopGrace.store(timings.StopGrace.count(), std::memory_order_relaxed);
}

std::uint64_t MountKeyOf(const std::string& path) {
  return MountIdOf(path);
}

DiskTicket::~DiskTicket() {
  Release();
}

DiskTicket& DiskTicket::operator=(DiskTicket&& other) noexcept {
  if (this != &other) {
    Release();
    id_ = std::exchange(other.id_, 0);
    key_ = other.key_;
  }
  return *this;
}

void DiskTicket::Release() {
  if (id_ == 0) return;
  DiskGate::Instance().End(std::exchange(id_, 0), key_);
}

void DiskAnsweredWhileStopping(const std::atomic<bool>* stop) {
  if (stop != nullptr) DiskGate::Instance().Answered(stop);
}

bool DiskStuck(const std::string& path) {
  return DiskGate::Instance().IsStuck(MountKeyOf(path));
}

DiskTicket BeginDiskCall(const std::string& path, DiskClock::time_point deadline,
                         std::shared_ptr<const std::atomic<bool>> stop) {
  return DiskGate::Instance().Begin(MountKeyOf(path), deadline, std::move(stop));
}

DiskTicket BeginDiskCallOn(std::uint64_t mountKey, DiskClock::time_point deadline,
                           std::shared_ptr<const std::atomic<bool>> stop) {
  return DiskGate::Instance().Begin(mountKey, deadline, std::move(stop));
}

DiskTicket BeginDiskCallBlocking(const std::string& path,
                                 std::shared_ptr<const std::atomic<bool>> stop) {
  return DiskGate::Instance().WaitAndBegin(MountKeyOf(path), std::move(stop));
}

void WhenDiskFree(const std::string& path, std::function<void()> then) {
  DiskGate::Instance().WhenFree(MountKeyOf(path), std::move(then));
}

void RunOnDiskThread(std::function<void()> task) {
  g_callsOut.fetch_add(1, std::memory_order_relaxed);
  try {
    std::thread([task = std::move(task)]() mutable {
      try {
        task();
      } catch (...) {
        // A task owns its outcome; one that throws has nobody left to tell.
      }
      task = nullptr;  // what it held goes before the call counts as returned
      g_callsOut.fetch_sub(1, std::memory_order_release);
    }).detach();
  } catch (...) {
    g_callsOut.fetch_sub(1, std::memory_order_relaxed);
    throw;
  }
}

int DiskCallsOut() {
  return g_callsOut.load(std::memory_order_acquire);
}

}  // namespace platform
