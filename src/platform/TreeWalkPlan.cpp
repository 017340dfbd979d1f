#include "platform/TreeWalkPlan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/Drives.h"
#include "platform/MountInfoFile.h"

namespace platform::walk {

namespace {

constexpr std::size_t kMaxOpenLevels = 64;
// Waiting on the disk, more threads keep more reads in flight.
constexpr unsigned kThreadsPerCpuOnDisk = 4;
constexpr unsigned kMostThreads = 64;
// Descriptors a thread of a shared walk needs besides its open levels: its first level, one it is
// opening, one it is giving away, and its part of the shares waiting for a thread.
constexpr std::size_t kSpareDescriptors = 6;
constexpr std::size_t kFewestOpenLevels = 2;
// More free descriptors than this are more than any walk uses; without /proc, descriptors are
// asked one by one only up to this limit.
constexpr std::size_t kCountedLimit = 16384;

std::optional<std::string> ReadFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  if (n < 0) return std::nullopt;
  return text;
}

// A whole number, blanks around it allowed.
std::optional<std::int64_t> Number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// CPUs that a quota of `quota` microseconds per `period` allows, rounded up; nothing when there is
// no quota (negative, as cgroup v1 writes it) or the figures make no sense.
std::optional<unsigned> CpusOfQuota(std::optional<std::int64_t> quota,
                                    std::optional<std::int64_t> period) {
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  const std::int64_t cpus = (*quota + *period - 1) / *period;
  return static_cast<unsigned>(std::min<std::int64_t>(cpus, kMostThreads));
}

// cgroup v2's cpu.max: "max PERIOD" or "QUOTA PERIOD".
std::optional<unsigned> CpusOfCpuMax(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  return CpusOfQuota(Number(text.substr(0, blank)), Number(text.substr(blank + 1)));
}

// The directories of a cgroup and of those above it within a mount of its hierarchy: the cgroup's
// path made relative to the mount's root (a mount of a cgroup below the hierarchy's root shows
// only that part); where the path lies outside the mount, only the mount's top.
std::vector<std::string> CgroupDirs(const MountEntry& mount, std::string_view path) {
  std::string_view root = mount.Root;
  if (root == "/") root = "";
  std::string relative;
  if (path.substr(0, root.size()) == root &&
      (path.size() == root.size() || path[root.size()] == '/'))
    relative = path.substr(root.size());
  while (!relative.empty() && relative.back() == '/') relative.pop_back();
  std::vector<std::string> dirs;
  const std::string top = mount.MountPoint == "/" ? "" : mount.MountPoint;
  for (;;) {
    dirs.push_back(top + relative);
    if (relative.empty()) break;
    const std::size_t slash = relative.rfind('/');
    relative.erase(slash == std::string::npos ? 0 : slash);
  }
  return dirs;
}

struct CgroupPaths {
  std::optional<std::string> V2;     // the unified hierarchy's
  std::optional<std::string> V1Cpu;  // the v1 hierarchy of the cpu controller's
};

// The lines "ID:CONTROLLERS:PATH" of /proc/self/cgroup.
CgroupPaths PathsOf(std::string_view cgroups) {
  CgroupPaths paths;
  while (!cgroups.empty()) {
    const std::size_t end = std::min(cgroups.find('\n'), cgroups.size());
    const std::string_view line = cgroups.substr(0, end);
    cgroups.remove_prefix(std::min(end + 1, cgroups.size()));
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first == line.npos ? line.size() : first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string path(line.substr(second + 1));
    if (line.substr(0, first) == "0" && controllers.empty()) paths.V2 = path;
    for (std::string_view rest = controllers; !rest.empty();) {
      const std::size_t comma = std::min(rest.find(','), rest.size());
      if (rest.substr(0, comma) == "cpu") paths.V1Cpu = path;
      rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
  }
  return paths;
}

}  // namespace

std::optional<unsigned> CgroupCpuLimit(std::string_view cgroups, const std::string& mountInfo,
                                       const FileReader& read) {
  const CgroupPaths paths = PathsOf(cgroups);
  std::optional<unsigned> limit;
  const auto take = [&limit](std::optional<unsigned> cpus) {
    if (cpus && (!limit || *cpus < *limit)) limit = cpus;
  };
  for (const MountEntry& mount : ParseMountInfo(mountInfo)) {
    if (mount.FsType == "cgroup2" && paths.V2) {
      for (const std::string& dir : CgroupDirs(mount, *paths.V2))
        if (const auto text = read(dir + "/cpu.max")) take(CpusOfCpuMax(*text));
    } else if (mount.FsType == "cgroup" && paths.V1Cpu) {
      // Only the cpu controller's hierarchy has these files.
      for (const std::string& dir : CgroupDirs(mount, *paths.V1Cpu)) {
        const auto quota = read(dir + "/cpu.cfs_quota_us");
        const auto period = read(dir + "/cpu.cfs_period_us");
        if (quota && period) take(CpusOfQuota(Number(*quota), Number(*period)));
      }
    }
  }
  return limit;
}

unsigned UsableCpus() {
  unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = std::max(1, CPU_COUNT(&set));
  const auto cgroups = ReadFile("/proc/self/cgroup");
  const auto mountInfo = ReadMountInfoText();  // bounded: whatever stands at its name
  if (cgroups && mountInfo) {
    if (const auto quota = CgroupCpuLimit(*cgroups, *mountInfo, ReadFile))
      cpus = std::min(cpus, std::max(1u, *quota));
  }
  return cpus;
}

std::size_t FreeDescriptors() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return kCountedLimit;
  const rlim_t below = limit.rlim_cur;
  std::size_t open = 0;
  if (DIR* listing = opendir("/proc/self/fd")) {
    const int own = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
      const auto fd = Number(entry->d_name);
      if (fd && *fd != own && *fd >= 0 && static_cast<rlim_t>(*fd) < below) ++open;
    }
    closedir(listing);
  } else if (errno == EMFILE || errno == ENFILE) {
    return 0;
  } else {
    // No /proc: a descriptor's flags tell whether it is open, and asking for them reaches no file.
    if (below > kCountedLimit) return kCountedLimit;
    for (rlim_t fd = 0; fd < below; ++fd)
      if (fcntl(static_cast<int>(fd), F_GETFD) != -1) ++open;
  }
  return std::min<std::size_t>(below > open ? below - open : 0, kCountedLimit);
}

// How many threads walk, and how many levels each keeps open, so that all of them together stay
// within the descriptors left.
CrewPlan PlanThreads(unsigned asked) {
  CrewPlan plan;
  const unsigned cpus = asked == 0 ? UsableCpus() : asked;
  plan.Threads = std::min(cpus, kMostThreads);
  plan.ThreadsOnDisk =
      asked == 0 ? std::min(cpus * kThreadsPerCpuOnDisk, kMostThreads) : plan.Threads;
  if (plan.ThreadsOnDisk == 1) return plan;
  const std::size_t free = FreeDescriptors();
  const auto fit = static_cast<unsigned>(
      std::max<std::size_t>(1, free / (kFewestOpenLevels + kSpareDescriptors)));
  plan.Threads = std::min(plan.Threads, fit);
  plan.ThreadsOnDisk = std::min(plan.ThreadsOnDisk, fit);
  if (plan.ThreadsOnDisk == 1) return plan;  // the walk of one thread makes room by itself
  plan.MaxOpenLevels = std::min(kMaxOpenLevels, free / plan.ThreadsOnDisk - kSpareDescriptors);
  return plan;
}

}  // namespace platform::walk
