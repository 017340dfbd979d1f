// Volume labels (for the drive files; the program asks through Drives.h): read off the calling
// thread, once for each state of the mount table, and kept with it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

struct MountSnapshot;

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

// Starts reading the label of each of the snapshot's drives into its Labels (sized already).
void ReadDriveLabels(const MountSnapshot& snapshot);

}  // namespace platform
