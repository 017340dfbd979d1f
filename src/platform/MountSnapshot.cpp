#include "platform/MountSnapshot.h"

#include "platform/DriveOverrides.h"
#include "platform/DrivePolicy.h"
#include "platform/Paths.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>

namespace platform {

namespace {

// The mount table, the drive list made from it and what each drive is, re-read only when the
// kernel reports a change (poll on mountinfo signals POLLPRI after a mount or unmount): its many
// readers (every disk call asks MountIdOf) neither parse it again nor look at the mounts, and the
// labels of each state of the table are read once.
class MountTable {
 public:
  // `fakeTable`, when given, stands for the kernel's table.
  std::shared_ptr<const MountSnapshot> Snapshot(const std::function<std::string()>& fakeTable) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fakeTable) {
      std::string text = fakeTable();
      if (!snapshot_ || !snapshot_->Fake || snapshot_->FakeText != text)
        snapshot_ = Make(text, true);
      return snapshot_;
    }
    if (fd_ < 0) fd_ = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (snapshot_ && snapshot_->Fake) snapshot_.reset();
    if (fd_ >= 0 && snapshot_) {
      pollfd p{fd_, POLLPRI, 0};
      if (poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR))) snapshot_.reset();
    }
    if (!snapshot_) {
      std::string text;
      if (fd_ < 0 || !ReadAll(text)) text.clear();
      snapshot_ = Make(text, false);
    }
    return snapshot_;
  }

  // The snapshot last made, whatever the table has become since.
  std::shared_ptr<const MountSnapshot> Kept() {
    std::lock_guard<std::mutex> lock(mutex_);
    return snapshot_;
  }

 private:
  static std::shared_ptr<const MountSnapshot> Make(const std::string& text, bool fake) {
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

  bool ReadAll(std::string& text) {
    if (lseek(fd_, 0, SEEK_SET) != 0) return false;
    char buffer[16384];
    for (;;) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) return true;
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }

  std::mutex mutex_;
  int fd_ = -1;
  std::shared_ptr<const MountSnapshot> snapshot_;
};

MountTable& Table() {
  static MountTable* table = new MountTable;  // lives as long as the process
  return *table;
}

}  // namespace

std::shared_ptr<const MountSnapshot> CurrentSnapshot() {
  return Table().Snapshot(CurrentOverrides().MountInfo);
}

KeptDrive KeptDriveOf(const DriveOverrides& overrides, const std::string& rootPath) {
  KeptDrive kept;
  kept.Snapshot = Table().Kept();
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
  return Table().Snapshot(overrides.MountInfo)->Drives;
}

std::uint64_t MountIdOf(const std::string& path) {
  return MountIdIn(CurrentSnapshot()->Entries, path);
}

}  // namespace platform
