#include "platform/VolumeLabels.h"

#include "platform/DirEntries.h"
#include "platform/DiskCalls.h"
#include "platform/DriveOverrides.h"
#include "platform/DrivePolicy.h"
#include "platform/DriveTypes.h"
#include "platform/MountSnapshot.h"
#include "platform/Paths.h"

#include <dirent.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

namespace {

// /dev/disk/by-label names escape unsafe bytes as \xHH (a blank is \x20).
std::string UnescapeHex(const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      out.push_back(static_cast<char>(std::strtol(name.substr(i + 2, 2).c_str(), nullptr, 16)));
      i += 3;
    } else {
      out.push_back(name[i]);
    }
  }
  return out;
}

bool LabelFromByLabelLinks(const MountEntry& m, std::string& label) {
  unsigned major = 0, minor = 0;
  if (!BlockDeviceOf(m, major, minor)) return false;
  DIR* dir = opendir("/dev/disk/by-label");
  if (dir == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (stat(("/dev/disk/by-label/" + name).c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) continue;
    if (::major(st.st_rdev) == major && ::minor(st.st_rdev) == minor) {
      label = UnescapeHex(name);
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

// The label of a mounted volume: from its file system, else from the links udev keeps.
bool ReadVolumeLabel(const std::string& root, const MountEntry& mount, std::string& label) {
  const int fd = OpenDirectory(root);
  if (fd < 0) return false;
  char buffer[FSLABEL_MAX + 1] = {};
  const int result = ioctl(fd, FS_IOC_GETFSLABEL, buffer);
  close(fd);
  if (result == 0) {
    label.assign(buffer, strnlen(buffer, FSLABEL_MAX));
    return true;
  }
  if (!LabelFromByLabelLinks(mount, label)) label.clear();
  return true;
}

std::mutex g_labelsListenerMutex;
std::function<void()> g_labelsListener;

void TellLabelCameIn() {
  std::function<void()> listener;
  {
    std::lock_guard<std::mutex> lock(g_labelsListenerMutex);
    listener = g_labelsListener;
  }
  if (listener) listener();
}

void StoreLabel(DriveLabels& labels, std::size_t index, LabelState state, std::string text) {
  {
    std::lock_guard<std::mutex> lock(labels.Mutex);
    labels.Labels[index] = {state, std::move(text)};
  }
  labels.Changed.notify_all();
  TellLabelCameIn();
}

}  // namespace

// Each drive's label on a disk thread of its own, so that a volume that does not answer holds up
// neither the caller nor the other drives. A share's server may be gone: shares carry no label
// and are never asked.
void ReadDriveLabels(const MountSnapshot& snapshot) {
  for (std::size_t i = 0; i < snapshot.Drives.size(); ++i) {
    const std::string& drive = snapshot.Drives[i];
    const MountEntry* mount = VisibleMount(snapshot.Entries, WithoutClosingSlash(drive));
    if (mount == nullptr) {
      snapshot.Labels->Labels[i].State = LabelState::Unreadable;
      continue;
    }
    if (IsNetworkFs(mount->FsType)) {
      snapshot.Labels->Labels[i].State = LabelState::Read;
      continue;
    }
    DiskTicket ticket =
        BeginDiskCallOn(mount->Id, DiskClock::now() + CurrentDiskTimings().Deadline);
    if (!ticket) {
      snapshot.Labels->Labels[i].State = LabelState::Unreadable;
      continue;
    }
    RunOnDiskThread([labels = snapshot.Labels, i, drive, entry = *mount,
                     ticket = std::make_shared<DiskTicket>(std::move(ticket))] {
      std::string label;
      const bool read = ReadVolumeLabel(drive, entry, label);
      ticket->Release();
      StoreLabel(*labels, i, read ? LabelState::Read : LabelState::Unreadable, std::move(label));
    });
  }
}

// Only the kept snapshot is looked at, so that drawing code may ask on every paint: the labels of
// a new state of the table are asked by whoever reads it.
bool GetVolumeLabel(const std::string& rootPath, std::string& label) {
  const DriveOverrides overrides = CurrentOverrides();
  if (overrides.VolumeLabel) return overrides.VolumeLabel(rootPath, label);
  label.clear();
  const KeptDrive drive = KeptDriveOf(overrides, rootPath);
  if (!drive.IsDrive || !drive.Index) return false;
  DriveLabels& labels = *drive.Snapshot->Labels;
  std::lock_guard<std::mutex> lock(labels.Mutex);
  const DriveLabel& kept = labels.Labels[*drive.Index];
  if (kept.State != LabelState::Read) return false;
  label = kept.Text;
  return true;
}

void SetDriveLabelsListener(std::function<void()> listener) {
  std::lock_guard<std::mutex> lock(g_labelsListenerMutex);
  g_labelsListener = std::move(listener);
}

bool WaitForDriveLabels(std::chrono::milliseconds wait) {
  const auto snapshot = CurrentSnapshot(TableWait::ForChanges);
  DriveLabels& labels = *snapshot->Labels;
  std::unique_lock<std::mutex> lock(labels.Mutex);
  return labels.Changed.wait_for(lock, wait, [&labels] {
    return std::none_of(labels.Labels.begin(), labels.Labels.end(),
                        [](const DriveLabel& l) { return l.State == LabelState::Pending; });
  });
}

}  // namespace platform
