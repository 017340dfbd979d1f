// Which mounts are drives (for the drive files; the program asks through Drives.h): storage file
// systems, that is those on a block device and network shares, one entry for each source; and
// which paths are drive roots.
#pragma once

#include <string>
#include <vector>

#include "platform/MountInfo.h"

namespace platform {

// A share's file system: its server may be gone, so nothing of it is ever looked at but its entry
// in the table.
bool IsNetworkFs(const std::string& type);

// The drives of a mount table as the drive list shows them: DrivesFromMounts less the mounts that
// are no directory.
std::vector<std::string> UsableDrives(const std::vector<MountEntry>& entries);

// Whether the directory path `path` is one of `drives`.
bool IsRootAmong(const std::vector<std::string>& drives, const std::string& path);

}  // namespace platform
