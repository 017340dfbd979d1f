/*
 * Classifies a mount by its file system type first and, where that does not settle it, follows the
 * device number to the disk's directory in sysfs. GetDriveType does none of this work: it looks up
 * the result kept in the snapshot, unless an override answers. A device that cannot be traced
 * counts as DRIVE_FIXED, so callers see no error.
 */
#include "platform/DriveTypes.h"

#include "platform/DriveOverrides.h"
#include "platform/DrivePolicy.h"
#include "platform/Drives.h"
#include "platform/MountSnapshot.h"
#include "platform/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

namespace {

// Reads once, so anything past 256 bytes is cut off; on failure `text` keeps its old value.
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

// For 8:1 the link may resolve to .../sda/sda1; the "partition" file there moves the lookup up to
// sda, which holds "removable".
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
  // Both prefixes are needed, since the match is at the start: "ram" does not find zram0.
  if (disk.rfind("zram", 0) == 0 || disk.rfind("ram", 0) == 0) return DRIVE_RAMDISK;
  std::string removable;
  if (ReadSmallFile(device + "/removable", removable) && removable == "1") return DRIVE_REMOVABLE;
  return DRIVE_FIXED;
}

}  // namespace

bool BlockDeviceOf(const MountEntry& m, unsigned& major, unsigned& minor) {
  if (m.Major != 0) {
    major = m.Major;
    minor = m.Minor;
    return true;
  }
  if (m.Source.rfind("/dev/", 0) != 0) return false;
  struct stat st;
  // stat follows links, so a source such as /dev/mapper/name yields the device behind it.
  if (stat(m.Source.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return false;
  major = ::major(st.st_rdev);
  minor = ::minor(st.st_rdev);
  return true;
}

DriveKind DriveTypeOfMount(const MountEntry& mount, const std::string& sysRoot) {
  // Shares must leave first: the steps below may stat the source.
  if (IsNetworkFs(mount.FsType)) return DRIVE_REMOTE;
  if (mount.FsType == "tmpfs" || mount.FsType == "ramfs") return DRIVE_RAMDISK;
  if (mount.FsType == "iso9660" || mount.FsType == "udf") return DRIVE_CDROM;
  unsigned major = 0, minor = 0;
  if (!BlockDeviceOf(mount, major, minor)) return DRIVE_FIXED;
  return BlockDeviceType(sysRoot, major, minor);
}

// The type was read with the table (DriveTypeOfMount, when the snapshot was made): only the kept
// snapshot is looked at, so that drawing code may ask on every paint.
DriveKind GetDriveType(const std::string& rootPath) {
  const DriveOverrides overrides = CurrentOverrides();
  if (overrides.DriveType) return overrides.DriveType(rootPath);
  const KeptDrive drive = KeptDriveOf(overrides, rootPath);
  if (!drive.IsDrive) return DRIVE_NO_ROOT_DIR;
  // A drive root without kept facts is unknown, not missing.
  return drive.Index ? drive.Snapshot->Facts[*drive.Index].Type : DRIVE_UNKNOWN;
}

}  // namespace platform
