// Drive types (for the drive files; the program asks through Drives.h): what kind of disk holds a
// mount, told from its file system type and its block device's entry under /sys.
#pragma once

#include "platform/MountInfo.h"

namespace platform {

// The device number of a mount: the table's own, or for file systems that report an anonymous
// device (btrfs subvolumes, fuseblk) that of the block device named as the source.
bool BlockDeviceOf(const MountEntry& m, unsigned& major, unsigned& minor);

}  // namespace platform
