// The threads of one walk: started by the calling thread as work turns up, fed with the shares
// that busy threads give away, ended when no thread has work left.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/TreeWalkEngine.h"

namespace platform::walk {

struct CrewPlan {
  unsigned Threads = 2;            // the calling thread included
  unsigned ThreadsOnDisk = 2;      // while the walk waits on the disk
  std::size_t MaxOpenLevels = 64;  // per thread
};

class Crew {
 public:
  // `shared`: what every thread's walker is set up with (its Helpers and MayHire are the crew's).
  Crew(const LevelWalker::Setup& shared, const CrewPlan& plan);
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  // On the calling thread: walks the tree below the opened start with the crew's help, and
  // returns when all of it is counted. A failure of any thread is thrown here.
  void Run(Descriptor start);

  // Whether a thread should give work away now: another waits for some, or (`mayHire`, on the
  // calling thread) one more could be started. Cheap enough to ask at every directory.
  bool Wanted(bool mayHire);
  // Hands a share to a waiting thread, starting one when `mayHire` and none waits.
  void Offer(Task&& task, bool mayHire);
  // Told to stop, or a thread failed: every thread ends soon.
  bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }

 private:
  bool Take(Task& task);
  void Done();
  void Work(LevelWalker& walker);
  void Help();
  void Fail(std::exception_ptr error);
  void WatchTheDisk();

  LevelWalker::Setup Setup(bool mayHire);

  const LevelWalker::Setup shared_;
  const CrewPlan plan_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Task> tasks_;
  std::atomic<unsigned> waiting_{0};  // threads waiting for a task
  std::atomic<unsigned> queued_{0};   // tasks_.size(), to read without the lock
  unsigned busy_ = 1;                 // threads with a task: the calling thread to begin with
  std::atomic<bool> stopped_{false};
  std::exception_ptr error_;

  // Only the calling thread reads and changes these.
  std::vector<std::thread> threads_;
  unsigned hireLimit_;  // threads besides the calling one that may be started
  unsigned askedSinceWatch_ = 0;
  long blocksRead_ = -1;  // the calling thread's reads from the disk when last asked
};

}  // namespace platform::walk
