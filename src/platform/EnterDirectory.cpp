#include "platform/EnterDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/BlockingDiskCalls.h"
#include "platform/DirEntries.h"
#include "platform/Paths.h"
#include "platform/ProcessDirectory.h"

namespace platform {

namespace {

// Links followed before a path counts as a loop, as the system counts them.
constexpr int kMostLinks = 40;

// What one name on the way is.
struct Step {
  int Error = 0;
  bool Directory = false;
  std::optional<std::string> LinkTarget;
};

Step LookAt(const std::string& path) {
  Step step;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    step.Error = errno;
    return step;
  }
  step.Directory = S_ISDIR(st.st_mode);
  if (!S_ISLNK(st.st_mode)) return step;
  // The link may change between the two calls: grow until its whole text fits.
  std::vector<char> buffer(static_cast<std::size_t>(st.st_size) + 1);
  for (;;) {
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) {
      step.Error = errno;
      return step;
    }
    if (static_cast<std::size_t>(n) < buffer.size()) {
      step.LinkTarget.emplace(buffer.data(), static_cast<std::size_t>(n));
      return step;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Puts the names of `path` before those still to go, in their order.
void PushNames(const std::string& path, std::deque<std::string>& names) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  names.insert(names.begin(), parts.begin(), parts.end());
}

std::string SystemText(int error) {
  return std::generic_category().message(error);
}

const char kNoAnswer[] = "the disk does not answer";

// Follows `path` name by name from the current directory (or "/"), as the system would, into
// `resolved`; the reason when it cannot, else an empty text.
std::string Resolve(const std::string& path, std::string& resolved) {
  resolved.clear();  // "" stands for "/" while names are added
  if (path.empty()) return SystemText(ENOENT);
  if (path[0] != '/') {
    const std::string current = GetCurrentDir();
    if (current.empty()) return SystemText(ENOENT);
    if (current != "/") resolved = current;
  }
  std::deque<std::string> names;
  PushNames(path, names);
  int links = 0;
  while (!names.empty()) {
    const std::string name = std::move(names.front());
    names.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      // What is resolved holds no link, so its parent is the one the system would take.
      resolved.resize(resolved.empty() ? 0 : resolved.rfind('/'));
      continue;
    }
    const std::string next = resolved + "/" + name;
    const std::optional<Step> step = CallDiskBlocking<Step>(next, [next] { return LookAt(next); });
    if (!step) return kNoAnswer;
    if (step->Error != 0) return SystemText(step->Error);
    if (step->LinkTarget) {
      if (++links > kMostLinks) return SystemText(ELOOP);
      if (step->LinkTarget->empty()) return SystemText(ENOENT);
      if (step->LinkTarget->front() == '/') resolved.clear();
      PushNames(*step->LinkTarget, names);
      continue;
    }
    if (!step->Directory) return SystemText(ENOTDIR);
    resolved = next;
  }
  if (resolved.empty()) resolved.push_back('/');
  return {};
}

}  // namespace

EnteredDirectory EnterDirectory(const std::string& path) {
  const std::string before = GetCurrentDir();
  std::string resolved;
  if (std::string failure = Resolve(path, resolved); !failure.empty())
    return {false, failure, failure == kNoAnswer};
  const CurrentDirRequest request = RequestCurrentDir(resolved);
  const std::optional<int> error = CallDiskBlocking<int>(resolved, [request] {
    const int fd = OpenDirectory(request.Path);
    if (fd < 0) return errno != 0 ? errno : EACCES;
    close(fd);
    return FollowCurrentDir(request);
  });
  if (!error || *error != 0) {
    // The process stays where it was, also when the directory's disk answers later on.
    const CurrentDirRequest back = RequestCurrentDir(before);
    CallDiskBlocking<int>(before, [back] { return FollowCurrentDir(back); });
  }
  if (!error) return {false, kNoAnswer, true};
  if (*error != 0) return {false, SystemText(*error)};
  return {true, {}};
}

}  // namespace platform
