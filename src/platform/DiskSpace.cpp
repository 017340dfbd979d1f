// Disk figures: the capacity and free space of the file system that holds a directory.
#include "platform/DirEntries.h"
#include "platform/DriveOverrides.h"
#include "platform/Drives.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <limits>

namespace platform {

namespace {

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

std::int64_t ClampToInt64(unsigned long long value) {
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(value > kMax ? kMax : value);
}

}  // namespace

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

}  // namespace platform
