// The snapshot cache (for the drive files; the program asks through Drives.h): one state of the
// mount table with the drive list made from it and what each drive is, kept until the kernel
// reports a change of the table.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Drives.h"
#include "platform/MountInfo.h"
#include "platform/VolumeLabels.h"

namespace platform {

// What the drive list shows of a drive besides its label: its type, read with the table.
struct DriveFacts {
  DriveKind Type = DRIVE_UNKNOWN;
};

struct MountSnapshot {
  std::vector<MountEntry> Entries;
  std::vector<std::string> Drives;
  std::vector<DriveFacts> Facts;  // one for each of Drives
  std::shared_ptr<DriveLabels> Labels = std::make_shared<DriveLabels>();
  bool Fake = false;  // made from the test seam's text, kept in FakeText
  std::string FakeText;
  bool Unread = false;  // the table could not be read: "/" is the one drive, no mount is known
};

// How a caller waits for the table while it is being read.
enum class TableWait {
  // The GUI thread waits only for the first read, and at most until its deadline; other threads
  // also wait for a read of a changed table, as long.
  AsTheThreadMay,
  // Waits for a read of a changed table on any thread, at most until the deadline.
  ForChanges,
};

// The table as it is now: when the kernel has reported a change since (or the seam's text is
// another), it is read again off the calling thread, with a new snapshot made and its drives'
// labels asked anew; the caller meanwhile waits as `wait` says, then has the newest snapshot
// there is. A table that cannot be read gives a snapshot with "/" alone.
std::shared_ptr<const MountSnapshot> CurrentSnapshot(TableWait wait = TableWait::AsTheThreadMay);

// Where a drive root stands in the snapshot last made, for the questions that drawing code asks:
// neither the table nor a disk is read, and no label is asked.
struct KeptDrive {
  std::shared_ptr<const MountSnapshot> Snapshot;  // null before the table was first read
  bool IsDrive = false;                           // one of the drive list (the seam's, if any)
  std::optional<std::size_t> Index;               // its place among Snapshot's drives, if there
};
KeptDrive KeptDriveOf(const DriveOverrides& overrides, const std::string& rootPath);

}  // namespace platform
