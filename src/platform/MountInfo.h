// The kernel's mount table (/proc/self/mountinfo): its text read into entries, and the lookups
// that the drives make in them. Pure: the table is handed in as text, nothing is asked of a disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct MountEntry {
  std::uint64_t Id = 0;    // the mount's id, unique among the mounts that exist at one time
  std::string MountPoint;  // unescaped, no closing '/' except for "/"
  std::string FsType;
  std::string Source;
  unsigned Major = 0;
  unsigned Minor = 0;
  std::string Root;  // the mount's root within its file system (bind mounts: not "/")
};

// Parses /proc/self/mountinfo text.
std::vector<MountEntry> ParseMountInfo(const std::string& text);

// The mount that is visible at a mount point: the last one in the table there; null for none.
const MountEntry* VisibleMount(const std::vector<MountEntry>& mounts, const std::string& point);

// The mount of those in `entries` that holds the absolute path `path` (see MountIdOf); 0 for none.
std::uint64_t MountIdIn(const std::vector<MountEntry>& entries, const std::string& path);

}  // namespace platform
