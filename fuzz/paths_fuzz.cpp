// The path functions on any path and any drive list: the full path is absolute and clean, keeps
// a closing '/', never climbs out of a drive it entered and does not change when taken again;
// the parts of a path put it back together; the drive part is the longest drive holding it.
// The input: the path on the first line, the drives (as the drive list gives them) on the rest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "platform/Drives.h"
#include "platform/Paths.h"

namespace {

bool HasName(const std::string& path, const std::string& name) {
  return path.find("/" + name + "/") != std::string::npos ||
         (path.size() >= name.size() + 1 &&
          path.compare(path.size() - name.size() - 1, name.size() + 1, "/" + name) == 0);
}

// An absolute path as the drive list gives one: ending in '/', with no empty, "." or ".." name.
bool IsCleanDrive(const std::string& drive) {
  return !drive.empty() && drive[0] == '/' && drive.back() == '/' &&
         drive.find("//") == std::string::npos && !HasName(drive, ".") && !HasName(drive, "..");
}

// Inside the directory `root` (with its closing '/') or the directory itself.
bool Within(const std::string& path, const std::string& root) {
  return path.compare(0, root.size(), root) == 0 ||
         (root.size() > 1 && path == root.substr(0, root.size() - 1));
}

void CheckFullPath(const std::string& path, const std::vector<std::string>& drives) {
  const std::string full = platform::FullPath(path);
  const auto shown = [&] { return fuzz::Shown(path) + " -> " + fuzz::Shown(full); };
  if (path.empty()) {
    FUZZ_CHECK(full.empty(), shown());
    return;
  }
  FUZZ_CHECK(!full.empty() && full[0] == '/', shown());
  FUZZ_CHECK(full.find("//") == std::string::npos && !HasName(full, ".") && !HasName(full, ".."),
             shown());
  FUZZ_CHECK((full.back() == '/') == (path.back() == '/' || full == "/"), shown());
  FUZZ_CHECK(platform::FullPath(full) == full, shown());
  // Started at a drive root, the path stays on that drive whatever ".." follow.
  for (const std::string& drive : drives) {
    if (!IsCleanDrive(drive)) continue;
    const std::string inside = platform::FullPath(drive + path);
    FUZZ_CHECK(Within(inside, drive), fuzz::Shown(drive + path) + " -> " + fuzz::Shown(inside));
  }
}

void CheckParts(const std::string& path) {
  const auto shown = [&] { return fuzz::Shown(path); };
  const std::string with = platform::WithClosingSlash(path);
  FUZZ_CHECK(with.back() == '/' && with.compare(0, path.size(), path) == 0, shown());
  FUZZ_CHECK(with.size() == path.size() + (path.empty() || path.back() != '/' ? 1 : 0), shown());
  const std::string without = platform::WithoutClosingSlash(path);
  FUZZ_CHECK(path.compare(0, without.size(), without) == 0, shown());
  FUZZ_CHECK(path.find_first_not_of('/', without.size()) == std::string::npos, shown());
  FUZZ_CHECK(without.size() <= 1 || without.back() != '/', shown());
  const std::string last = platform::LastName(path);
  FUZZ_CHECK(last.find('/') == std::string::npos, shown());
  FUZZ_CHECK(without.size() >= last.size() &&
                 without.compare(without.size() - last.size(), last.size(), last) == 0,
             shown());
  const std::string parent = platform::ParentPath(without);
  const std::size_t slash = without.rfind('/');
  if (slash == std::string::npos || slash == 0)
    FUZZ_CHECK(parent == without, shown());
  else
    FUZZ_CHECK(parent + "/" + last == without, shown());
}

void CheckDrivePart(const std::string& path, const std::vector<std::string>& drives) {
  const auto shown = [&] { return fuzz::Shown(path); };
  std::size_t longest = 0;
  bool held = false;
  for (const std::string& drive : drives) {
    const std::string root = platform::WithClosingSlash(drive);
    if (!Within(path, root)) continue;
    held = true;
    longest = std::max(longest, root.size());
  }
  const std::string part = platform::DrivePart(path);
  FUZZ_CHECK(held ? part.size() + 1 == longest : part.empty(), shown() + " => " + part);
  if (held) FUZZ_CHECK(Within(path, part + "/"), shown() + " => " + part);
  bool root = false;
  for (const std::string& drive : drives) root = root || platform::WithClosingSlash(drive) == path;
  FUZZ_CHECK(platform::IsDriveRoot(path) == (root && !path.empty()), shown());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines = fuzz::Split(fuzz::Bytes(data, size), '\n');
  const std::string path = lines[0];
  std::vector<std::string> drives(lines.begin() + 1, lines.end());
  platform::DriveOverrides overrides;
  overrides.Drives = [drives] { return drives; };
  platform::SetDriveOverrides(std::move(overrides));
  CheckFullPath(path, drives);
  CheckParts(path);
  CheckDrivePart(path, drives);
  return 0;
}
