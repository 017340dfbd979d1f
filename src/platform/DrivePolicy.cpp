#include "platform/DrivePolicy.h"

#include "platform/Drives.h"
#include "platform/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <tuple>

namespace platform {

namespace {

bool IsOneOf(const std::string& value, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (value == name) return true;
  return false;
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

// A mount point that is a directory, told from what the kernel holds already: neither the file
// system under it nor one mounted on it is asked (a share whose server is gone would not answer).
bool IsDirectoryMountPoint(const std::string& path) {
  struct statx sx;
  return statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
               STATX_TYPE, &sx) == 0 &&
         (sx.stx_mask & STATX_TYPE) && S_ISDIR(sx.stx_mode);
}

}  // namespace

bool IsNetworkFs(const std::string& type) {
  return IsOneOf(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "sshfs", "9p", "afs",
                        "ceph", "glusterfs", "fuse.glusterfs", "davfs", "fuse.davfs2"});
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

// Bind mounts of single files (containers mount /etc/hosts so) are no drives. Shares are not
// looked at: a share whose server is gone would block the caller.
std::vector<std::string> UsableDrives(const std::vector<MountEntry>& entries) {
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

bool IsRootAmong(const std::vector<std::string>& drives, const std::string& path) {
  if (path.empty()) return false;
  for (const std::string& drive : drives)
    if (WithClosingSlash(drive) == path) return true;
  return false;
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
  if (path.empty()) return false;  // the drive list is not even asked
  return IsRootAmong(LogicalDrives(), path);
}

}  // namespace platform
