// Drives: the mount points of storage file systems, and what the program asks of them. The one
// header that callers include; its parts live one job to a file: the mount table's text
// (MountInfo), which mounts are drives (DrivePolicy), the snapshot of the table kept until it
// changes (MountSnapshot), drive types (DriveTypes), volume labels (VolumeLabels), disk figures
// (DiskSpace) and the test seam (DriveOverrides).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/MountInfo.h"

namespace platform {

// The drive list from mount entries: "/" first and always, then storage mounts in table order,
// each ending in '/', one entry per source.
std::vector<std::string> DrivesFromMounts(const std::vector<MountEntry>& mounts);

// This machine's drives (or the test seam's), in order. The mount table is read again, off the
// calling thread, when it has changed; the GUI thread goes on meanwhile with the table as last
// read, and waits only for the first read, at most until its deadline. A table that cannot be
// read (it is not the kernel's, or too large, or too slow) leaves "/" alone, with one line in
// the "platform.mounts" log.
std::vector<std::string> LogicalDrives();

// The id of the mount that holds the absolute path `path`: the last mounted of those whose mount
// point is the longest that contains it, read from the mount table alone (no disk is touched);
// 0 when the table has none. Reads the table again when it has changed, as LogicalDrives does.
std::uint64_t MountIdOf(const std::string& path);

// The drive part of a path: the longest drive containing it, without its closing '/'.
std::string DrivePart(const std::string& path);
// A directory path equal to one of the drives.
bool IsDriveRoot(const std::string& path);

// Capacity and free space (available to the user) by drive number; 0 is the file system that
// holds `directory`, the directory being measured. -1 when the query fails.
std::int64_t DiskSize(int driveNumber, const std::string& directory);
std::int64_t DiskFree(int driveNumber, const std::string& directory);

enum DriveKind {
  DRIVE_UNKNOWN = 0,
  DRIVE_NO_ROOT_DIR = 1,
  DRIVE_REMOVABLE = 2,
  DRIVE_FIXED = 3,
  DRIVE_REMOTE = 4,
  DRIVE_CDROM = 5,
  DRIVE_RAMDISK = 6
};

// The two questions that drawing code asks of a drive root, answered from what was kept with the
// mount table when it was last read (by LogicalDrives, MountIdOf or WaitForDriveLabels): they
// never read the table, touch a disk or start a thread, so a paint may ask them of every row.
// DRIVE_NO_ROOT_DIR tells a path that is no drive (before the table is first read, none is).
DriveKind GetDriveType(const std::string& rootPath);
// False when the volume cannot be asked, or has not answered yet; an unlabeled volume gives ""
// and true. Labels are read off the calling thread, once for each state of the table, when the
// table is read; `listener` of SetDriveLabelsListener hears of each one that comes in.
bool GetVolumeLabel(const std::string& rootPath, std::string& label);

// The type of one mount, looking its block device up under sysRoot ("/sys"; tests pass a tree
// of their own).
DriveKind DriveTypeOfMount(const MountEntry& mount, const std::string& sysRoot);
// Called on the thread that read it whenever a drive's label has come in. Empty: nobody.
void SetDriveLabelsListener(std::function<void()> listener);
// Reads the mount table again when it has changed, waiting for that read on any thread (at most
// until its deadline), then waits until the labels of its drives have all been read (or given up
// on), at most `wait`; false when some are still out.
bool WaitForDriveLabels(std::chrono::milliseconds wait);

// Test seam: replaces the drive list, types, labels and disk space. Pass empty functions to
// restore.
struct DriveOverrides {
  std::function<std::vector<std::string>()> Drives;
  std::function<DriveKind(const std::string&)> DriveType;
  std::function<bool(const std::string&, std::string&)> VolumeLabel;
  // Capacity and free space by drive number and directory, as DiskSize and DiskFree give them
  // (-1: failed).
  std::function<std::int64_t(int, const std::string&)> Capacity;
  std::function<std::int64_t(int, const std::string&)> FreeSpace;
  // The mount table's text, read instead of /proc/self/mountinfo whenever the table is read; a
  // text unlike the last one is a change of the table. GetDriveType and GetVolumeLabel go on
  // answering from the table last read until a caller reads it.
  std::function<std::string()> MountInfo;
};
void SetDriveOverrides(DriveOverrides overrides);

}  // namespace platform
