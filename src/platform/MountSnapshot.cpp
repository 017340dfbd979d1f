#include "platform/MountSnapshot.h"

#include "platform/DriveOverrides.h"
#include "platform/DrivePolicy.h"
#include "platform/MountInfoFile.h"
#include "platform/Paths.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

// Says, once, that the mount table cannot be read and the drive list holds "/" alone. Shown by
// default; QT_LOGGING_RULES="platform.mounts.warning=false" hides it.
Q_LOGGING_CATEGORY(lcMounts, "platform.mounts", QtWarningMsg)

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

const MountInfoBounds kBounds{};
// How long a caller that may wait waits for a read: the read's own bound, and a little.
constexpr std::chrono::milliseconds kReadWait =
    MountInfoBounds{}.MaxTime + std::chrono::milliseconds(500);
// A table that could not be read is tried again no sooner than this after.
constexpr std::chrono::seconds kRetryAfter{5};

bool OnGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && app->thread() == QThread::currentThread();
}

void LogUnreadable(const std::string& why) {
  static std::atomic<bool> logged{false};
  if (logged.exchange(true)) return;
  qCWarning(lcMounts, "the mount table %s cannot be read (%s): \"/\" is the one drive",
            kMountInfoPath, why.c_str());
}

std::shared_ptr<const MountSnapshot> Make(const std::string& text, bool fake) {
  auto fresh = std::make_shared<MountSnapshot>();
  fresh->Entries = ParseMountInfo(text);
  fresh->Drives = UsableDrives(fresh->Entries);
  for (const std::string& drive : fresh->Drives) {
    const MountEntry* mount = VisibleMount(fresh->Entries, WithoutClosingSlash(drive));
    fresh->Facts.push_back({mount != nullptr ? DriveTypeOfMount(*mount, "/sys") : DRIVE_UNKNOWN});
  }
  fresh->Labels->Labels.resize(fresh->Drives.size());
  fresh->Fake = fake;
  if (fake) fresh->FakeText = text;
  ReadDriveLabels(*fresh);
  return fresh;
}

// What a table that cannot be read leaves: "/" alone, no mount known, no label to read.
std::shared_ptr<const MountSnapshot> Unreadable() {
  auto fresh = std::make_shared<MountSnapshot>();
  fresh->Drives = {"/"};
  fresh->Facts.resize(1);
  fresh->Labels->Labels.assign(1, {LabelState::Unreadable, ""});
  fresh->Unread = true;
  return fresh;
}

// The mount table, the drive list made from it and what each drive is, re-read only when the
// kernel reports a change (poll on mountinfo signals POLLPRI after a mount or unmount): its many
// readers (every disk call asks MountIdOf) neither parse it again nor look at the mounts, and the
// labels of each state of the table are read once. The table is read on a thread of its own,
// one read at a time, so that a table that is not what it should be holds up no caller beyond
// its wait: the GUI thread waits only for the first read (until the deadline) and otherwise goes
// on with the last snapshot while a read is out.
class MountTable {
 public:
  MountTable() {
    // A child forked while a read was out has no reader: the next caller there starts one.
    pthread_atfork([] { Table().mutex_.lock(); }, [] { Table().mutex_.unlock(); },
                   [] {
                     Table().readerRuns_ = false;
                     Table().mutex_.unlock();
                   });
  }

  static MountTable& Table() {
    static MountTable* table = new MountTable;  // lives as long as the process
    return *table;
  }

  // `fakeTable`, when given, stands for the kernel's table.
  std::shared_ptr<const MountSnapshot> Snapshot(const std::function<std::string()>& fakeTable,
                                                TableWait wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (fakeTable) {
      std::string text = fakeTable();
      if (!snapshot_ || !snapshot_->Fake || snapshot_->FakeText != text)
        snapshot_ = Make(text, true);
      return snapshot_;
    }
    if (!snapshot_ || snapshot_->Fake) snapshot_ = machine_;
    // A change seen while a read is out asks for another: that read may have begun before it.
    bool changed = readsEnded_ >= readsAsked_ &&
                   (!machine_ || remake_ || (machine_->Unread && Clock::now() >= retryAt_));
    if (!changed && fd_ >= 0) {
      pollfd p{fd_, POLLPRI, 0};
      changed = poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR));
    }
    if (changed) {
      ++readsAsked_;
      remake_ = false;
    }
    if (readsEnded_ >= readsAsked_) return snapshot_;
    StartReader();
    const std::uint64_t asked = readsAsked_;
    if (!snapshot_ || wait == TableWait::ForChanges || !OnGuiThread())
      ended_.wait_for(lock, kReadWait, [this, asked] { return readsEnded_ >= asked; });
    if (!snapshot_) {
      // The first read has not ended in time: the program goes on without the table, and the
      // read, when it ends, brings what it found.
      machine_ = snapshot_ = Unreadable();
      retryAt_ = Clock::now() + kRetryAfter;
      lock.unlock();
      LogUnreadable("it did not answer within " + std::to_string(kReadWait.count()) + " ms");
      lock.lock();
    }
    return snapshot_;
  }

  // The snapshot last made, whatever the table has become since.
  std::shared_ptr<const MountSnapshot> Kept() {
    std::lock_guard<std::mutex> lock(mutex_);
    return snapshot_;
  }

 private:
  // Under the lock.
  void StartReader() {
    if (readerRuns_) return;
    readerRuns_ = true;
    try {
      std::thread([this] { ReadWhileAsked(); }).detach();
    } catch (...) {
      // No thread to read with: the table counts as unreadable until the next try.
      readerRuns_ = false;
      if (!machine_) machine_ = Unreadable();
      if (!snapshot_) snapshot_ = machine_;
      retryAt_ = Clock::now() + kRetryAfter;
      readsEnded_ = readsAsked_;
      ended_.notify_all();
    }
  }

  // The reader's thread: reads the table until every read asked for has been made.
  void ReadWhileAsked() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (readsEnded_ < readsAsked_) {
      const std::uint64_t asked = readsAsked_;
      int fd = fd_;
      lock.unlock();
      std::string text, why;
      int opened = -1;
      if (fd < 0) fd = opened = OpenMountInfoFile(kMountInfoPath, why);
      const bool read = fd >= 0 && ReadMountInfoFile(fd, kBounds, text, why);
      // While a test's table stands for the machine's, the machine's drives are not asked; they
      // are made once the machine's table is asked for again.
      const bool seam = static_cast<bool>(CurrentOverrides().MountInfo);
      std::shared_ptr<const MountSnapshot> made;
      if (!read) {
        made = Unreadable();
        LogUnreadable(why);
      } else if (!seam) {
        made = Make(text, false);
      }
      text = std::string();
      lock.lock();
      if (opened >= 0 && read && fd_ < 0) {
        fd_ = opened;  // kept: it tells of changes, and the next reads read it again
      } else if (opened >= 0) {
        close(opened);
      }
      if (made) {
        machine_ = made;
        if (!snapshot_ || !snapshot_->Fake) snapshot_ = made;
      } else {
        remake_ = true;
      }
      if (!read) retryAt_ = Clock::now() + kRetryAfter;
      readsEnded_ = asked;
      ended_.notify_all();
    }
    readerRuns_ = false;
  }

  std::mutex mutex_;
  std::condition_variable ended_;  // a read has ended
  int fd_ = -1;                    // the kernel's table, as a reader first opened it
  std::shared_ptr<const MountSnapshot> snapshot_;  // the one handed out last
  std::shared_ptr<const MountSnapshot> machine_;   // the machine's, as last read
  std::uint64_t readsAsked_ = 0;
  std::uint64_t readsEnded_ = 0;
  bool readerRuns_ = false;
  bool remake_ = false;  // a read was made while the seam stood in: make the drives anew
  Clock::time_point retryAt_;
};

}  // namespace

std::shared_ptr<const MountSnapshot> CurrentSnapshot(TableWait wait) {
  return MountTable::Table().Snapshot(CurrentOverrides().MountInfo, wait);
}

KeptDrive KeptDriveOf(const DriveOverrides& overrides, const std::string& rootPath) {
  KeptDrive kept;
  kept.Snapshot = MountTable::Table().Kept();
  const std::string root = WithClosingSlash(rootPath);
  if (kept.Snapshot) {
    const std::vector<std::string>& drives = kept.Snapshot->Drives;
    const auto found = std::find(drives.begin(), drives.end(), root);
    if (found != drives.end()) kept.Index = static_cast<std::size_t>(found - drives.begin());
  }
  // The seam's list is the program's drive list; the machine's facts are kept for its drives.
  kept.IsDrive = overrides.Drives ? IsRootAmong(overrides.Drives(), root) : kept.Index.has_value();
  return kept;
}

std::vector<std::string> LogicalDrives() {
  const DriveOverrides overrides = CurrentOverrides();
  if (overrides.Drives) return overrides.Drives();
  return MountTable::Table().Snapshot(overrides.MountInfo, TableWait::AsTheThreadMay)->Drives;
}

std::uint64_t MountIdOf(const std::string& path) {
  return MountIdIn(CurrentSnapshot()->Entries, path);
}

}  // namespace platform
