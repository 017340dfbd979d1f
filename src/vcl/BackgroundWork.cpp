// The application object's background work: a worker thread, and a GUI thread that waits for it
// with its windows painted and the user's input held; what the user does to a control meanwhile,
// which fires after the wait; questions to disks that may not answer.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <cstdlib>
#include <exception>
#include <mutex>
#include <vector>

#include "platform/DiskCalls.h"
#include "vcl/Forms.h"
#include "vcl/InputHold.h"

namespace {

// A window or control that a late answer is for: made and read on the GUI thread only, while any
// thread may hold it.
using Guard = std::shared_ptr<QPointer<QObject>>;

Guard GuardOf(QObject* owner) {
  return owner != nullptr ? std::make_shared<QPointer<QObject>>(owner) : nullptr;
}

// Runs `action` from the GUI thread's event queue, unless the guarded object is gone by then.
// Called on the GUI thread.
void QueueOnGuiThread(const Guard& guard, std::function<void()> action) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [guard, action = std::move(action)] {
        if (!guard || !guard->isNull()) FireEvent(action);
      },
      Qt::QueuedConnection);
}

// Actions for the GUI thread from any thread. They wait in a list under a mutex and the GUI
// thread's dispatcher is woken, which any thread may do; the GUI thread queues them when it wakes.
// Qt's own events across threads would hand the actions over under Qt's locks, where
// ThreadSanitizer cannot see it.
class GuiThreadActions {
 public:
  static GuiThreadActions& Instance() {
    static GuiThreadActions* actions = new GuiThreadActions;  // posted to until the process ends
    return *actions;
  }

  // On the GUI thread: listens to its dispatcher from now on.
  void Attach() {
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    std::lock_guard<std::mutex> lock(mutex_);
    if (dispatcher == nullptr || dispatcher == dispatcher_) return;
    dispatcher_ = dispatcher;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] { Queue(); });
  }

  void Post(Guard guard, std::function<void()> action) {
    QAbstractEventDispatcher* dispatcher;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting_.push_back({std::move(guard), std::move(action)});
      dispatcher = dispatcher_;
    }
    if (dispatcher != nullptr) dispatcher->wakeUp();
  }

 private:
  struct Action {
    Guard Owner;
    std::function<void()> Run;
  };

  void Queue() {
    std::vector<Action> actions;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      actions.swap(waiting_);
    }
    for (Action& action : actions) QueueOnGuiThread(action.Owner, std::move(action.Run));
  }

  std::mutex mutex_;
  QAbstractEventDispatcher* dispatcher_ = nullptr;
  std::vector<Action> waiting_;
};

// From any thread: runs `action` on the GUI thread, unless the guarded object is gone by then.
void PostGuarded(const Guard& guard, std::function<void()> action) {
  GuiThreadActions::Instance().Post(guard, std::move(action));
}

}  // namespace

// Shared by the GUI thread and the worker; it lives as long as either needs it, so a worker
// abandoned at the program's end never touches freed memory.
struct TApplication::BackgroundJob {
  std::function<void(const std::atomic<bool>&)> Work;
  std::shared_ptr<std::atomic<bool>> Cancel = std::make_shared<std::atomic<bool>>(false);
  std::atomic<bool> Done{false};
  std::exception_ptr Error;  // written before Done
  // The GUI thread's event dispatcher, which lives as long as the program.
  QAbstractEventDispatcher* Dispatcher = nullptr;
  // A question to a disk: the wait gives up on it at its deadline or on Escape, and what comes
  // later goes to each of Lates, posted for the GUI thread by the worker.
  bool Question = false;
  std::shared_ptr<platform::DiskTicket> Ticket;  // its call on the disk, ended as the work returns
  std::mutex Mutex;                              // guards Lates against the worker's end
  // Those who gave up waiting for the answer, in the order they asked: each gets it, `take` true
  // for the last.
  std::vector<std::function<void(bool take)>> Lates;
  // GUI thread only:
  // Of a question: how long its askers may wait; none for one asked of a stuck disk.
  platform::DiskClock::time_point Deadline;
  int Sharers = 0;  // askers of the same question who joined it
  QEventLoop* Loop = nullptr;
  bool Abandoned = false;
  bool Stopped = false;
};

struct TApplication::DeferredAction {
  Guard Owner;
  std::function<void()> Action;
};

// The worker tells that it is done only by the flag and by waking the GUI thread's dispatcher
// (made for calls from any thread): no Qt object is created on one thread and ended on the
// other, and a worker that ends after the wait was abandoned finds nothing gone.
void TApplication::RunJob(const std::shared_ptr<BackgroundJob>& job) {
  try {
    job->Work(*job->Cancel);
  } catch (...) {
    job->Error = std::current_exception();
  }
  if (job->Ticket) job->Ticket->Release();
  std::vector<std::function<void(bool take)>> lates;
  {
    std::lock_guard<std::mutex> lock(job->Mutex);
    job->Done.store(true, std::memory_order_release);
    if (!job->Error) lates.swap(job->Lates);
  }
  if (job->Dispatcher != nullptr) job->Dispatcher->wakeUp();
  for (std::size_t i = 0; i < lates.size(); ++i) lates[i](i + 1 == lates.size());
}

void TApplication::RunWhenDiskFree(const std::string& path,
                                   const std::shared_ptr<BackgroundJob>& job) {
  platform::WhenDiskFree(path, [path, job] {
    platform::RunOnDiskThread([path, job] {
      platform::DiskTicket ticket = platform::BeginDiskCall(
          path, platform::DiskClock::now() + platform::CurrentDiskTimings().Deadline);
      if (!ticket) {
        RunWhenDiskFree(path, job);  // stuck again before this call could begin
        return;
      }
      job->Ticket = std::make_shared<platform::DiskTicket>(std::move(ticket));
      RunJob(job);
    });
  });
}

bool TApplication::RunWork(std::function<void(const std::atomic<bool>&)> work,
                           const TBackgroundWait& wait) {
  if (current_ || ending_) return false;
  ReapFinishedWork();
  auto job = std::make_shared<BackgroundJob>();
  job->Work = std::move(work);
  job->Dispatcher = QCoreApplication::eventDispatcher();
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !job->Dispatcher) {
    job->Work(*job->Cancel);  // no window to keep painted
    return true;
  }
  std::thread worker(RunJob, job);
  current_ = job;
  WaitForWork(*job, wait);
  current_.reset();
  RunDeferredActions();
  if (job->Abandoned || job->Stopped) {
    abandoned_.push_back({std::move(worker), job});
    return false;
  }
  worker.join();
  if (job->Error) std::rethrow_exception(job->Error);
  return true;
}

TApplication::DiskAnswer TApplication::RunDiskWork(
    QObject* owner, const std::string& path, const std::string& same, const std::type_info& type,
    std::shared_ptr<void> answer, std::function<void()> work, std::function<void(bool take)> late) {
  const Guard guard = GuardOf(owner);
  std::function<void(bool)> posted;
  if (late) {
    posted = [guard, late](bool take) { PostGuarded(guard, [late, take] { late(take); }); };
  }
  const bool joining = !work;
  std::shared_ptr<BackgroundJob> job;
  if (joining) {
    for (const QuestionOut& out : questionsOut_)
      if (out.Answer == answer) job = out.Job;
    if (!job) return DiskAnswer::None;  // AnswerOut found it just now: never so
    ++job->Sharers;
  } else {
    const auto deadline = platform::DiskClock::now() + platform::CurrentDiskTimings().Deadline;
    platform::DiskTicket ticket = platform::BeginDiskCall(path, deadline);
    if (!ticket && !posted) return DiskAnswer::None;  // stuck, and nobody for a late answer
    job = std::make_shared<BackgroundJob>();
    job->Question = true;
    job->Work = [work = std::move(work)](const std::atomic<bool>&) { work(); };
    job->Dispatcher = QCoreApplication::eventDispatcher();
    if (!same.empty()) questionsOut_.push_back({same, &type, answer, job});
    if (!ticket) {
      // The disk is stuck: nobody waits, and the question is asked once the disk is free.
      job->Lates.push_back(std::move(posted));
      RunWhenDiskFree(path, job);
      return DiskAnswer::None;
    }
    job->Ticket = std::make_shared<platform::DiskTicket>(std::move(ticket));
    job->Deadline = deadline;
    platform::RunOnDiskThread([job] { RunJob(job); });
  }
  if (!current_ && !ending_ && job->Dispatcher != nullptr &&
      platform::DiskClock::now() < job->Deadline) {
    current_ = job;
    // Given up just past the deadline, so that the disk counts as stuck from then on.
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    deadlineTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadlineTimer, &QTimer::timeout, [&job] {
      if (job->Loop) job->Loop->quit();
    });
    deadlineTimer.start(
        std::chrono::ceil<std::chrono::milliseconds>(job->Deadline - platform::DiskClock::now()) +
        std::chrono::milliseconds(1));
    WaitForWork(*job, {});
    current_.reset();
    RunDeferredActions();
  }
  {
    std::lock_guard<std::mutex> lock(job->Mutex);
    if (!job->Done.load(std::memory_order_acquire)) {
      if (posted) job->Lates.push_back(std::move(posted));
      return DiskAnswer::None;
    }
  }
  if (job->Error) std::rethrow_exception(job->Error);
  return !joining && job->Sharers == 0 ? DiskAnswer::Own : DiskAnswer::Shared;
}

std::shared_ptr<void> TApplication::AnswerOut(const std::string& same, const std::type_info& type) {
  std::erase_if(questionsOut_, [](const QuestionOut& out) {
    return out.Job->Done.load(std::memory_order_acquire);
  });
  if (same.empty()) return nullptr;
  for (const QuestionOut& out : questionsOut_)
    if (out.Same == same && *out.Type == type) return out.Answer;
  return nullptr;
}

void TApplication::WaitForWork(BackgroundJob& job, const TBackgroundWait& wait) {
  QEventLoop loop;
  job.Loop = &loop;
  stoppedByUser_ = false;
  // The dispatcher says it is awake after every round of events, the worker's wake-up included.
  QObject::connect(job.Dispatcher, &QAbstractEventDispatcher::awake, &loop, [&job, &loop] {
    if (job.Done.load(std::memory_order_acquire)) loop.quit();
  });
  QTimer ticks;
  if (wait.OnTick) {
    ticks.setSingleShot(true);
    QObject::connect(&ticks, &QTimer::timeout, [&ticks, &wait] {
      ticks.start(wait.TickEvery);
      FireEvent(wait.OnTick);
    });
    ticks.start(wait.FirstTick);
  }
  bool escaped = false;
  InputHold hold([this, &escaped] {
    escaped = true;
    StopWork();
  });
  // Qt's glib dispatcher looks at what was posted or queued before only when woken; a wait begun
  // inside the delivery of such an event would otherwise leave the rest of them waiting too.
  job.Dispatcher->wakeUp();
  if (!job.Done.load(std::memory_order_acquire)) {
    loop.exec(hold.Holding() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  }
  job.Loop = nullptr;
  // Input made before the program was told to end goes with it.
  if (job.Abandoned) hold.Discard();
  // Escape gives the user the window back: what they typed ahead while waiting (each key of it
  // perhaps another report) goes with the stopped work, and so does what they asked of a control
  // by other ways meanwhile.
  if (escaped) {
    hold.DropUserActions();
    deferred_.clear();
  }
}

void TApplication::AbandonWork() {
  if (!current_) return;
  current_->Abandoned = true;
  if (!current_->Question) current_->Cancel->store(true, std::memory_order_relaxed);
  if (current_->Loop) current_->Loop->quit();
}

// Escape: work is told to stop and its result dropped; a question to a disk is only no longer
// waited for, and its answer comes late.
void TApplication::StopWork() {
  if (!current_ || current_->Done.load(std::memory_order_acquire)) return;
  stoppedByUser_ = true;
  if (!current_->Question) {
    current_->Stopped = true;
    current_->Cancel->store(true, std::memory_order_relaxed);
  }
  if (current_->Loop) current_->Loop->quit();
}

void TApplication::WhenNotWaiting(QObject* owner, std::function<void()> action) {
  if (!current_) {
    action();
    return;
  }
  deferred_.push_back(
      std::make_shared<DeferredAction>(DeferredAction{GuardOf(owner), std::move(action)}));
}

void FireUserEvent(QObject* owner, std::function<void()> handler) {
  if (Application == nullptr) return FireEvent(handler);
  Application->WhenNotWaiting(owner, [handler = std::move(handler)] { FireEvent(handler); });
}

// What was asked meanwhile runs once the handler that waited has returned, in the order asked.
// One that comes up while another wait runs (the action before it started a report) waits for
// that one too, in its turn.
void TApplication::RunDeferredActions() {
  std::vector<std::shared_ptr<DeferredAction>> actions;
  actions.swap(deferred_);
  for (const auto& deferred : actions) {
    QueueOnGuiThread(deferred->Owner, [this, deferred] {
      if (current_) {
        deferred_.push_back(deferred);
      } else {
        deferred->Action();
      }
    });
  }
}

void TApplication::AttachGuiThreadActions() {
  GuiThreadActions::Instance().Attach();
}

std::function<void()> TApplication::Poster(TControl* owner, std::function<void()> action) {
  return [guard = GuardOf(owner != nullptr ? owner->Widget() : nullptr),
          action = std::move(action)] { PostGuarded(guard, action); };
}

// Stopped work that has ended since lets its thread go.
void TApplication::ReapFinishedWork() {
  for (auto it = abandoned_.begin(); it != abandoned_.end();) {
    if (it->Job->Done.load(std::memory_order_acquire)) {
      it->Worker.join();
      it = abandoned_.erase(it);
    } else {
      ++it;
    }
  }
}

void TApplication::WaitForAbandonedWork() {
  for (AbandonedJob& abandoned : abandoned_) abandoned.Worker.join();
  abandoned_.clear();
}

void TApplication::EndAbandonedWork() {
  bool stuck = platform::DiskCallsOut() > 0;
  for (const AbandonedJob& abandoned : abandoned_)
    if (!abandoned.Job->Done.load(std::memory_order_acquire)) stuck = true;
  if (stuck) {
    // Work stuck in a system call (a network share that no longer answers) must not keep the
    // ended program alive, nor may the program's static objects be torn down under it: end the
    // process here, without their destructors, once the display has been told that the windows
    // are gone (the process itself goes only when the kernel lets the stuck call go). Nothing is
    // lost: the work only reads.
    QGuiApplication::sync();
    std::quick_exit(0);
  }
  WaitForAbandonedWork();
}
