// The application object's background work: a worker thread, and a GUI thread that waits for it
// with its windows painted and the user's input held.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>

#include <cstdlib>
#include <exception>

#include "vcl/Forms.h"
#include "vcl/InputHold.h"

// Shared by the GUI thread and the worker; it lives as long as either needs it, so a worker
// abandoned at the program's end never touches freed memory.
struct TApplication::BackgroundJob {
  std::function<void(const std::atomic<bool>&)> Work;
  std::atomic<bool> Cancel{false};
  std::atomic<bool> Done{false};
  std::exception_ptr Error;  // written before Done
  // The GUI thread's event dispatcher, which lives as long as the program.
  QAbstractEventDispatcher* Dispatcher = nullptr;
  // GUI thread only:
  QEventLoop* Loop = nullptr;
  bool Abandoned = false;
};

// The worker tells that it is done only by the flag and by waking the GUI thread's dispatcher
// (made for calls from any thread): no Qt object is created on one thread and ended on the
// other, and a worker that ends after the wait was abandoned finds nothing gone.
void TApplication::RunJob(const std::shared_ptr<BackgroundJob>& job) {
  try {
    job->Work(job->Cancel);
  } catch (...) {
    job->Error = std::current_exception();
  }
  job->Done.store(true, std::memory_order_release);
  job->Dispatcher->wakeUp();
}

bool TApplication::RunWork(std::function<void(const std::atomic<bool>&)> work) {
  if (current_ || ending_) return false;
  auto job = std::make_shared<BackgroundJob>();
  job->Work = std::move(work);
  job->Dispatcher = QCoreApplication::eventDispatcher();
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !job->Dispatcher) {
    job->Work(job->Cancel);  // no window to keep painted
    return true;
  }
  std::thread worker(RunJob, job);
  current_ = job;
  WaitForWork(*job);
  current_.reset();
  if (job->Abandoned) {
    abandoned_.push_back({std::move(worker), job});
    return false;
  }
  worker.join();
  if (job->Error) std::rethrow_exception(job->Error);
  return true;
}

void TApplication::WaitForWork(BackgroundJob& job) {
  QEventLoop loop;
  job.Loop = &loop;
  // The dispatcher says it is awake after every round of events, the worker's wake-up included.
  QObject::connect(job.Dispatcher, &QAbstractEventDispatcher::awake, &loop, [&job, &loop] {
    if (job.Done.load(std::memory_order_acquire)) loop.quit();
  });
  InputHold hold;
  // Qt's glib dispatcher looks at what was posted or queued before only when woken; a wait begun
  // inside the delivery of such an event would otherwise leave the rest of them waiting too.
  job.Dispatcher->wakeUp();
  if (!job.Done.load(std::memory_order_acquire)) {
    loop.exec(hold.Holding() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  }
  job.Loop = nullptr;
  // Input made before the program was told to end goes with it.
  if (job.Abandoned) hold.Discard();
}

void TApplication::AbandonWork() {
  if (!current_) return;
  current_->Abandoned = true;
  current_->Cancel.store(true, std::memory_order_relaxed);
  if (current_->Loop) current_->Loop->quit();
}

void TApplication::WaitForAbandonedWork() {
  for (AbandonedJob& abandoned : abandoned_) abandoned.Worker.join();
  abandoned_.clear();
}

void TApplication::EndAbandonedWork() {
  for (const AbandonedJob& abandoned : abandoned_) {
    // A walk stuck in a system call (a network share that no longer answers) must not keep the
    // ended program alive, nor may the program's static objects be torn down under it: end the
    // process here, without their destructors. Nothing is lost: the work only reads.
    if (!abandoned.Job->Done.load(std::memory_order_acquire)) std::quick_exit(0);
  }
  WaitForAbandonedWork();
}
