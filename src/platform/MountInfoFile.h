// The kernel's mount table read from its file (/proc/self/mountinfo), whatever stands at that
// path: nothing there may block the reader or make it grow without bound. Only the kernel's own
// table is read: a regular file of the proc file system that is no mount of its own. Anything
// else (a named pipe or a device bound over it, a file of another file system) is refused before
// it is opened where the kernel's cache tells so, and after opening it without blocking in any
// case. The table is then read up to a size and a time bound.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

inline constexpr const char* kMountInfoPath = "/proc/self/mountinfo";

struct MountInfoBounds {
  // Far above any real table: 5,000 mounts take about 700 KB.
  std::size_t MaxBytes = std::size_t{64} << 20;
  std::chrono::milliseconds MaxTime{2000};
};

// Opens the table at `path` for reading (and for poll, which tells a change of it); -1, with the
// reason in `why`, when it cannot be opened or is not the kernel's table.
int OpenMountInfoFile(const std::string& path, std::string& why);

// Reads the whole table from the start of `fd` into `text`; false, with the reason in `why`,
// when it is larger than the bounds allow, takes longer, or a read fails. A descriptor with
// nothing to read yet fails at once: the kernel's table is always ready.
bool ReadMountInfoFile(int fd, const MountInfoBounds& bounds, std::string& text, std::string& why);

// The machine's table as text, opened, read and closed within the bounds; nothing when it
// cannot be read.
std::optional<std::string> ReadMountInfoText(const MountInfoBounds& bounds = {});

}  // namespace platform
