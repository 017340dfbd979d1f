// Disk figures: the capacity and free space of the file system that holds a directory.
#include "platform/DirEntries.h"
#include "platform/DriveOverrides.h"
#include "platform/Drives.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <functional>
#include <limits>
#include <string>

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

using SeamFigure = std::function<std::int64_t(int, const std::string&)>;

// One figure of the file system: `blocks` of its statvfs in bytes, or the seam's answer where the
// test seam gives one; -1 when the query fails.
std::int64_t DiskFigure(const SeamFigure& seam, fsblkcnt_t statvfs::*blocks, int driveNumber,
                        const std::string& directory) {
  if (seam) return seam(driveNumber, directory);
  struct statvfs info;
  if (!QueryDisk(driveNumber, directory, info)) return -1;
  return ClampToInt64(static_cast<unsigned long long>(info.*blocks) * info.f_frsize);
}

}  // namespace

std::int64_t DiskSize(int driveNumber, const std::string& directory) {
  return DiskFigure(CurrentOverrides().Capacity, &statvfs::f_blocks, driveNumber, directory);
}

std::int64_t DiskFree(int driveNumber, const std::string& directory) {
  return DiskFigure(CurrentOverrides().FreeSpace, &statvfs::f_bavail, driveNumber, directory);
}

}  // namespace platform
