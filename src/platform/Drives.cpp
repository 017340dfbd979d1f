#include "platform/Drives.h"

#include "platform/DirEntries.h"
#include "platform/DiskCalls.h"
#include "platform/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <tuple>

namespace platform {

namespace {

// Mount points, roots and sources in the table escape blank, tab, newline and backslash as \ooo.
std::string UnescapeOctal(const std::string& field) {
  auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        isOctal(field[i + 2]) && isOctal(field[i + 3])) {
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

std::vector<std::string> SplitBlanks(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    fields.push_back(line.substr(i, j - i));
    i = j;
  }
  return fields;
}

bool ParseUnsigned(const std::string& text, unsigned& value) {
  if (text.empty() || text.size() > 9) return false;
  unsigned v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  value = v;
  return true;
}

bool IsOneOf(const std::string& value, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (value == name) return true;
  return false;
}

bool IsNetworkFs(const std::string& type) {
  return IsOneOf(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "sshfs", "9p", "afs",
                        "ceph", "glusterfs", "fuse.glusterfs", "davfs", "fuse.davfs2"});
}

// File systems that never hold the user's data, whatever their source says.
bool IsPseudoFs(const std::string& type) {
  return IsOneOf(
      type,
      {"proc",       "sysfs",     "cgroup",          "cgroup2",     "devtmpfs",   "devpts",
       "tmpfs",      "ramfs",     "mqueue",          "overlay",     "squashfs",   "autofs",
       "securityfs", "debugfs",   "tracefs",         "pstore",      "bpf",        "configfs",
       "fusectl",    "hugetlbfs", "binfmt_misc",     "nsfs",        "efivarfs",   "rpc_pipefs",
       "selinuxfs",  "nfsd",      "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs", "aufs",
       "rootfs",     "devfs",     "sockfs",          "pipefs",      "zonefs"});
}

// File systems that live on a block device and so have a real (non-zero) major number.
bool IsBlockFs(const std::string& type) {
  return IsOneOf(type, {"ext2",    "ext3",     "ext4",  "xfs",     "btrfs",  "vfat",     "msdos",
                        "fat",     "exfat",    "ntfs",  "ntfs3",   "f2fs",   "iso9660",  "udf",
                        "jfs",     "reiserfs", "hfs",   "hfsplus", "nilfs2", "bcachefs", "erofs",
                        "fuseblk", "ufs",      "minix", "zfs"});
}

bool IsStorage(const MountEntry& m) {
  if (IsNetworkFs(m.FsType)) return true;
  if (IsPseudoFs(m.FsType)) return false;
  if (m.Source.rfind("/dev/", 0) == 0) return true;
  if (m.FsType == "zfs") return true;  // datasets have no device of their own
  return m.Major != 0 && IsBlockFs(m.FsType);
}

std::mutex g_overridesMutex;
DriveOverrides g_overrides;

DriveOverrides CurrentOverrides() {
  std::lock_guard<std::mutex> lock(g_overridesMutex);
  return g_overrides;
}

// A mount point that is a directory, told from what the kernel holds already: neither the file
// system under it nor one mounted on it is asked (a share whose server is gone would not answer).
bool IsDirectoryMountPoint(const std::string& path) {
  struct statx sx;
  return statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
               STATX_TYPE, &sx) == 0 &&
         (sx.stx_mask & STATX_TYPE) && S_ISDIR(sx.stx_mode);
}

// The mount that is visible at a mount point: the last one in the table there.
const MountEntry* VisibleMount(const std::vector<MountEntry>& mounts, const std::string& point) {
  const MountEntry* found = nullptr;
  for (const MountEntry& m : mounts)
    if (m.MountPoint == point) found = &m;
  return found;
}

// The mount of those in `entries` that holds `path` (see MountIdOf).
std::uint64_t MountIdIn(const std::vector<MountEntry>& entries, const std::string& path) {
  const MountEntry* best = nullptr;
  for (const MountEntry& m : entries) {
    const std::string& point = m.MountPoint;
    const bool contains =
        point == "/" || (path.compare(0, point.size(), point) == 0 &&
                         (path.size() == point.size() || path[point.size()] == '/'));
    if (contains && (best == nullptr || point.size() >= best->MountPoint.size())) best = &m;
  }
  return best != nullptr ? best->Id : 0;
}

// What the drive list shows of a drive: its type, read with the mount table, and its label,
// read off the calling thread once for each state of the table.
struct DriveFacts {
  DriveKind Type = DRIVE_UNKNOWN;
};

enum class LabelState { Pending, Read, Unreadable };

struct DriveLabel {
  LabelState State = LabelState::Pending;
  std::string Text;
};

// The labels of one state of the table, filled in by the disk threads as they come.
struct DriveLabels {
  std::mutex Mutex;
  std::condition_variable Changed;
  std::vector<DriveLabel> Labels;  // one for each drive of the snapshot
};

struct MountSnapshot {
  std::vector<MountEntry> Entries;
  std::vector<std::string> Drives;
  std::vector<DriveFacts> Facts;  // one for each of Drives
  std::shared_ptr<DriveLabels> Labels = std::make_shared<DriveLabels>();
  bool Fake = false;  // made from the test seam's text, kept in FakeText
  std::string FakeText;
};

void ReadDriveLabels(const MountSnapshot& snapshot);

// The mount table, the drive list made from it and what each drive is, re-read only when the
// kernel reports a change (poll on mountinfo signals POLLPRI after a mount or unmount), so that
// drawing code may ask for drives, their types and labels on every paint without touching the
// mounts themselves.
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

  // Bind mounts of single files (containers mount /etc/hosts so) are no drives. Shares are not
  // looked at: a share whose server is gone would block the caller.
  static std::vector<std::string> UsableDrives(const std::vector<MountEntry>& entries) {
    std::vector<std::string> drives = DrivesFromMounts(entries);
    drives.erase(std::remove_if(drives.begin() + 1, drives.end(),
                                [&entries](const std::string& drive) {
                                  const MountEntry* m =
                                      VisibleMount(entries, WithoutClosingSlash(drive));
                                  if (m != nullptr && IsNetworkFs(m->FsType)) return false;
                                  return !IsDirectoryMountPoint(drive);
                                }),
                 drives.end());
    return drives;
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

std::shared_ptr<const MountSnapshot> CurrentSnapshot() {
  return Table().Snapshot(CurrentOverrides().MountInfo);
}

// The kept facts of a drive root of the snapshot; null for a path that is none.
const DriveFacts* FactsOf(const MountSnapshot& snapshot, const std::string& rootPath) {
  const std::string root = WithClosingSlash(rootPath);
  for (std::size_t i = 0; i < snapshot.Drives.size(); ++i)
    if (snapshot.Drives[i] == root) return &snapshot.Facts[i];
  return nullptr;
}

// The device number of a mount: the table's own, or for file systems that report an anonymous
// device (btrfs subvolumes, fuseblk) that of the block device named as the source.
bool BlockDeviceOf(const MountEntry& m, unsigned& major, unsigned& minor) {
  if (m.Major != 0) {
    major = m.Major;
    minor = m.Minor;
    return true;
  }
  if (m.Source.rfind("/dev/", 0) != 0) return false;
  struct stat st;
  if (stat(m.Source.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return false;
  major = ::major(st.st_rdev);
  minor = ::minor(st.st_rdev);
  return true;
}

bool ReadSmallFile(const std::string& path, std::string& text) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[256];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  if (n < 0) return false;
  text.assign(buffer, static_cast<std::size_t>(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return true;
}

DriveKind BlockDeviceType(const std::string& sysRoot, unsigned major, unsigned minor) {
  const std::string link =
      sysRoot + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  char* resolved = realpath(link.c_str(), nullptr);
  if (resolved == nullptr) return DRIVE_FIXED;
  std::string device = resolved;
  free(resolved);
  // A partition's own directory holds a "partition" file; its disk is the parent directory.
  struct stat st;
  if (stat((device + "/partition").c_str(), &st) == 0) device = ParentPath(device);
  const std::string disk = LastName(device);
  if (disk.rfind("sr", 0) == 0) return DRIVE_CDROM;
  if (disk.rfind("zram", 0) == 0 || disk.rfind("ram", 0) == 0) return DRIVE_RAMDISK;
  std::string removable;
  if (ReadSmallFile(device + "/removable", removable) && removable == "1") return DRIVE_REMOVABLE;
  return DRIVE_FIXED;
}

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

std::int64_t ClampToInt64(unsigned long long value) {
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(value > kMax ? kMax : value);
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
    DiskTicket ticket = BeginDiskCallOn(MountIdIn(snapshot.Entries, drive),
                                        DiskClock::now() + CurrentDiskTimings().Deadline);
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

// The directory is opened as the walk opens it, following no link: a link put in its place
// would give another file system's figures.
bool QueryDisk(int driveNumber, const std::string& directory, struct statvfs& info) {
  if (driveNumber != 0 || directory.empty()) return false;  // no drive letters here
  const int fd = OpenDirectory(directory, OpenFor::Query);
  if (fd < 0) return false;
  const bool answered = fstatvfs(fd, &info) == 0;
  close(fd);
  return answered;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(const std::string& text) {
  std::vector<MountEntry> entries;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<std::string> f = SplitBlanks(line);
    // id, parent, major:minor, root, mount point, options, [optional...], "-", type, source, ...
    if (f.size() < 9) continue;
    std::size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash + 2 >= f.size()) continue;
    const std::string& devices = f[2];
    const std::size_t colon = devices.find(':');
    MountEntry m;
    m.Id = std::strtoull(f[0].c_str(), nullptr, 10);
    if (colon == std::string::npos || !ParseUnsigned(devices.substr(0, colon), m.Major) ||
        !ParseUnsigned(devices.substr(colon + 1), m.Minor))
      continue;
    m.Root = UnescapeOctal(f[3]);
    m.MountPoint = WithoutClosingSlash(UnescapeOctal(f[4]));
    m.FsType = UnescapeOctal(f[dash + 1]);
    m.Source = UnescapeOctal(f[dash + 2]);
    if (m.MountPoint.empty() || m.MountPoint[0] != '/') continue;
    entries.push_back(std::move(m));
  }
  return entries;
}

std::vector<std::string> DrivesFromMounts(const std::vector<MountEntry>& mounts) {
  using SourceKey = std::tuple<unsigned, unsigned, std::string>;
  auto keyOf = [](const MountEntry& m) { return SourceKey(m.Major, m.Minor, m.Source); };
  // A later mount on the same point hides the earlier one: only the last is seen.
  std::vector<bool> visible(mounts.size(), true);
  for (std::size_t i = 0; i < mounts.size(); ++i)
    for (std::size_t later = i + 1; later < mounts.size() && visible[i]; ++later)
      if (mounts[later].MountPoint == mounts[i].MountPoint) visible[i] = false;

  std::set<SourceKey> onRoot;
  for (std::size_t i = 0; i < mounts.size(); ++i)
    if (visible[i] && mounts[i].MountPoint == "/") onRoot.insert(keyOf(mounts[i]));

  // One mount per source: the whole file system (root "/") where it is mounted, else the first
  // bind mount of a part of it.
  std::map<SourceKey, std::size_t> chosen;
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    const MountEntry& m = mounts[i];
    if (!visible[i] || m.MountPoint == "/" || !IsStorage(m)) continue;
    const SourceKey key = keyOf(m);
    if (onRoot.count(key) != 0) continue;
    const auto [it, inserted] = chosen.emplace(key, i);
    if (!inserted && mounts[it->second].Root != "/" && m.Root == "/") it->second = i;
  }
  std::vector<std::size_t> order;
  for (const auto& entry : chosen) order.push_back(entry.second);
  std::sort(order.begin(), order.end());

  std::vector<std::string> drives{"/"};
  for (std::size_t i : order) drives.push_back(WithClosingSlash(mounts[i].MountPoint));
  return drives;
}

std::vector<std::string> LogicalDrives() {
  const DriveOverrides overrides = CurrentOverrides();
  if (overrides.Drives) return overrides.Drives();
  return Table().Snapshot(overrides.MountInfo)->Drives;
}

std::string DrivePart(const std::string& path) {
  std::string best;
  bool found = false;
  for (const std::string& drive : LogicalDrives()) {
    const std::string root = WithClosingSlash(drive);
    const bool contains = path.compare(0, root.size(), root) == 0 ||
                          (root.size() > 1 && path == root.substr(0, root.size() - 1));
    if (contains && (!found || root.size() > best.size() + 1)) {
      best = root.substr(0, root.size() - 1);
      found = true;
    }
  }
  return best;
}

bool IsDriveRoot(const std::string& path) {
  if (path.empty()) return false;
  for (const std::string& drive : LogicalDrives())
    if (WithClosingSlash(drive) == path) return true;
  return false;
}

std::int64_t DiskSize(int driveNumber, const std::string& directory) {
  const DriveOverrides overrides = CurrentOverrides();
  if (overrides.Capacity) return overrides.Capacity(driveNumber, directory);
  struct statvfs info;
  if (!QueryDisk(driveNumber, directory, info)) return -1;
  return ClampToInt64(static_cast<unsigned long long>(info.f_blocks) * info.f_frsize);
}

std::int64_t DiskFree(int driveNumber, const std::string& directory) {
  const DriveOverrides overrides = CurrentOverrides();
  if (overrides.FreeSpace) return overrides.FreeSpace(driveNumber, directory);
  struct statvfs info;
  if (!QueryDisk(driveNumber, directory, info)) return -1;
  return ClampToInt64(static_cast<unsigned long long>(info.f_bavail) * info.f_frsize);
}

DriveKind DriveTypeOfMount(const MountEntry& mount, const std::string& sysRoot) {
  if (IsNetworkFs(mount.FsType)) return DRIVE_REMOTE;
  if (IsOneOf(mount.FsType, {"tmpfs", "ramfs"})) return DRIVE_RAMDISK;
  if (IsOneOf(mount.FsType, {"iso9660", "udf"})) return DRIVE_CDROM;
  unsigned major = 0, minor = 0;
  if (!BlockDeviceOf(mount, major, minor)) return DRIVE_FIXED;
  return BlockDeviceType(sysRoot, major, minor);
}

DriveKind GetDriveType(const std::string& rootPath) {
  const DriveOverrides overrides = CurrentOverrides();
  if (overrides.DriveType) return overrides.DriveType(rootPath);
  if (!IsDriveRoot(WithClosingSlash(rootPath))) return DRIVE_NO_ROOT_DIR;
  const auto snapshot = CurrentSnapshot();
  const DriveFacts* facts = FactsOf(*snapshot, rootPath);
  return facts != nullptr ? facts->Type : DRIVE_UNKNOWN;
}

bool GetVolumeLabel(const std::string& rootPath, std::string& label) {
  const DriveOverrides overrides = CurrentOverrides();
  if (overrides.VolumeLabel) return overrides.VolumeLabel(rootPath, label);
  label.clear();
  if (!IsDriveRoot(WithClosingSlash(rootPath))) return false;
  const auto snapshot = CurrentSnapshot();
  const std::string root = WithClosingSlash(rootPath);
  const auto found = std::find(snapshot->Drives.begin(), snapshot->Drives.end(), root);
  if (found == snapshot->Drives.end()) return false;
  DriveLabels& labels = *snapshot->Labels;
  std::lock_guard<std::mutex> lock(labels.Mutex);
  const DriveLabel& kept =
      labels.Labels[static_cast<std::size_t>(found - snapshot->Drives.begin())];
  if (kept.State != LabelState::Read) return false;
  label = kept.Text;
  return true;
}

void SetDriveLabelsListener(std::function<void()> listener) {
  std::lock_guard<std::mutex> lock(g_labelsListenerMutex);
  g_labelsListener = std::move(listener);
}

bool WaitForDriveLabels(std::chrono::milliseconds wait) {
  const auto snapshot = CurrentSnapshot();
  DriveLabels& labels = *snapshot->Labels;
  std::unique_lock<std::mutex> lock(labels.Mutex);
  return labels.Changed.wait_for(lock, wait, [&labels] {
    return std::none_of(labels.Labels.begin(), labels.Labels.end(),
                        [](const DriveLabel& l) { return l.State == LabelState::Pending; });
  });
}

std::uint64_t MountIdOf(const std::string& path) {
  return MountIdIn(CurrentSnapshot()->Entries, path);
}

void SetDriveOverrides(DriveOverrides overrides) {
  std::lock_guard<std::mutex> lock(g_overridesMutex);
  g_overrides = std::move(overrides);
}

}  // namespace platform
