#include "platform/TreeWalkCrew.h"

#include <sys/resource.h>

#include <chrono>
#include <system_error>
#include <utility>

namespace platform::walk {

namespace {

// How long a waiting thread sleeps before it looks at the stop flag again: the caller's flag is
// a plain atomic that nobody signals.
constexpr auto kStopPoll = std::chrono::milliseconds(5);
// Directories between two looks at the disk.
constexpr unsigned kWatchEvery = 64;

long BlocksRead() {
  struct rusage usage;
  if (getrusage(RUSAGE_THREAD, &usage) != 0) return 0;
  return usage.ru_inblock;
}

}  // namespace

Crew::Crew(const LevelWalker::Setup& shared, const CrewPlan& plan)
    : shared_(shared), plan_(plan), hireLimit_(plan.Threads - 1) {}

LevelWalker::Setup Crew::Setup(bool mayHire) {
  LevelWalker::Setup setup = shared_;
  setup.Helpers = this;
  setup.MayHire = mayHire;
  return setup;
}

void Crew::Run(Descriptor start) {
  LevelWalker walker(Setup(true));
  if (plan_.ThreadsOnDisk > plan_.Threads) blocksRead_ = BlocksRead();
  try {
    walker.WalkStart(std::move(start));
  } catch (...) {
    Fail(std::current_exception());
  }
  Done();
  Work(walker);
  for (std::thread& thread : threads_) thread.join();
  if (error_) std::rethrow_exception(error_);
}

bool Crew::Wanted(bool mayHire) {
  if (waiting_.load(std::memory_order_relaxed) > queued_.load(std::memory_order_relaxed))
    return true;
  if (!mayHire) return false;
  if (++askedSinceWatch_ == kWatchEvery) WatchTheDisk();
  return threads_.size() < hireLimit_;
}

// A walk that reads from the disk waits on it more than it computes: more threads keep more
// reads in flight. Only the calling thread's reads are looked at; it starts the walk alone.
void Crew::WatchTheDisk() {
  askedSinceWatch_ = 0;
  if (blocksRead_ < 0) return;
  if (BlocksRead() > blocksRead_) {
    hireLimit_ = plan_.ThreadsOnDisk - 1;
    blocksRead_ = -1;
  }
}

void Crew::Offer(Task&& task, bool mayHire) {
  bool hire;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    queued_.store(static_cast<unsigned>(tasks_.size()), std::memory_order_relaxed);
    hire = mayHire && waiting_.load(std::memory_order_relaxed) < tasks_.size() &&
           threads_.size() < hireLimit_;
  }
  changed_.notify_one();
  if (!hire) return;
  try {
    threads_.emplace_back([this] { Help(); });
  } catch (const std::system_error&) {
    // No more threads to be had: those there are (the calling thread at least) take the task.
    hireLimit_ = static_cast<unsigned>(threads_.size());
  }
}

// Waits for a task; false when the walk is over: no task left and no thread that could give one,
// or told to stop.
bool Crew::Take(Task& task) {
  std::unique_lock<std::mutex> lock(mutex_);
  waiting_.fetch_add(1, std::memory_order_relaxed);
  for (;;) {
    if (shared_.Cancel != nullptr && shared_.Cancel->load(std::memory_order_relaxed))
      stopped_ = true;
    if (Stopped() || (tasks_.empty() && busy_ == 0)) break;
    if (!tasks_.empty()) {
      task = std::move(tasks_.front());
      tasks_.pop_front();
      queued_.store(static_cast<unsigned>(tasks_.size()), std::memory_order_relaxed);
      waiting_.fetch_sub(1, std::memory_order_relaxed);
      ++busy_;
      return true;
    }
    changed_.wait_for(lock, kStopPoll);
  }
  waiting_.fetch_sub(1, std::memory_order_relaxed);
  changed_.notify_all();
  return false;
}

void Crew::Done() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (--busy_ == 0) changed_.notify_all();
}

// Walks the tasks handed over until the walk is over.
void Crew::Work(LevelWalker& walker) {
  try {
    Task task;
    while (Take(task)) {
      walker.WalkTask(task);
      Done();
    }
    walker.Flush();
  } catch (...) {
    Fail(std::current_exception());
  }
}

void Crew::Help() {
  try {
    LevelWalker walker(Setup(false));
    Work(walker);
  } catch (...) {
    Fail(std::current_exception());
  }
}

void Crew::Fail(std::exception_ptr error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!error_) error_ = error;
  stopped_ = true;
  changed_.notify_all();
}

}  // namespace platform::walk
