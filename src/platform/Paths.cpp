/*
 * Handles paths as text, and reads or changes the process's directory. FullPath does the main
 * work: it puts the current directory before a relative path, then rebuilds the result name by
 * name, asking the drive list where ".." must stop. That question may wait for a read of the mount
 * table. The smaller helpers keep one convention for the closing '/', on which the comparisons
 * with drive roots rest.
 */
#include "platform/Paths.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/Drives.h"

namespace platform {

std::string GetCurrentDir() {
  // getcwd has no length limit of its own; grow the buffer for deep directories.
  std::vector<char> buffer(4096);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    // Doubles from 4096 bytes up to 64 MiB; any other error, such as a removed directory, gives
    // "", which FullPath passes on.
    if (errno != ERANGE || buffer.size() >= (std::size_t{1} << 26)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

bool SetCurrentDir(const std::string& path) {
  return !path.empty() && chdir(path.c_str()) == 0;
}

std::string FullPath(const std::string& path) {
  if (path.empty()) return std::string();
  std::string joined = path;
  if (path[0] != '/') {
    const std::string current = GetCurrentDir();
    if (current.empty()) return std::string();
    joined = current + "/" + path;
  }

  std::vector<std::string> drives = LogicalDrives();
  // The prefix below always ends in '/', so a drive must too, or the two would never compare
  // equal.
  for (std::string& drive : drives) drive = WithClosingSlash(drive);
  auto isDriveRoot = [&drives](const std::string& dir) {
    return std::find(drives.begin(), drives.end(), dir) != drives.end();
  };

  std::vector<std::string> parts;
  std::string prefix = "/";  // the directory built so far, with its closing '/'
  std::size_t i = 0;
  while (i < joined.size()) {
    while (i < joined.size() && joined[i] == '/') ++i;
    std::size_t end = i;
    while (end < joined.size() && joined[end] != '/') ++end;
    if (end == i) break;
    const std::string part = joined.substr(i, end - i);
    i = end;
    if (part == ".") continue;
    if (part == "..") {
      // ".." of a drive root is the root itself, as on any other system with drives.
      if (!parts.empty() && !isDriveRoot(prefix)) {
        // Needs the last part's size, so it comes before the pop: "/a/b/" less "b" and its '/' is
        // 5 - 1 - 1 = 3 characters, "/a/".
        prefix.resize(prefix.size() - parts.back().size() - 1);
        parts.pop_back();
      }
      continue;
    }
    parts.push_back(part);
    prefix += part;
    prefix += '/';
  }

  // A final "." or ".." leaves no closing '/': "/a/b/.." gives "/a".
  if (joined.back() == '/' || parts.empty()) return prefix;
  prefix.pop_back();
  return prefix;
}

std::string WithClosingSlash(const std::string& path) {
  if (!path.empty() && path.back() == '/') return path;
  return path + "/";
}

std::string WithoutClosingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string LastName(const std::string& path) {
  const std::string trimmed = WithoutClosingSlash(path);
  const std::size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string SubdirectoryPath(const std::string& dir, const std::string& name) {
  return WithClosingSlash(WithClosingSlash(dir) + name);
}

std::string ParentPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // A closing '/' counts as the last one: "/a/" gives "/a", not its parent.
  return slash == std::string::npos || slash == 0 ? path : path.substr(0, slash);
}

}  // namespace platform
