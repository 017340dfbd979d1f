#include "platform/TreeWalk.h"

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/DirEntries.h"
#include "platform/TreeWalkCrew.h"
#include "platform/TreeWalkEngine.h"

// One thread walks depth first (TreeWalkEngine.h). Several share the work by directories: a
// thread that runs out takes half of what another has left at its shallowest level, or reads on
// in a large directory that another is listing, so that one directory of many entries keeps every
// thread busy too (TreeWalkCrew.h). Each thread keeps only its own few levels open, within a
// share of the descriptors that the open-file limit leaves.
//
// What an entry is, and how a subdirectory is opened, is MountScope's (DirEntries.h), the rule
// the directory search follows too: the walk stays on the mount it starts on, and a mount point
// below it is neither counted nor opened.

namespace platform {

namespace {

constexpr std::size_t kMaxOpenLevels = 64;
// Waiting on the disk, more threads keep more reads in flight.
constexpr unsigned kThreadsPerCoreOnDisk = 4;
constexpr unsigned kMostThreads = 64;
// Descriptors a thread of a shared walk needs besides its open levels: its first level, one it is
// opening, one it is giving away, and its part of the shares waiting for a thread.
constexpr std::size_t kSpareDescriptors = 6;
constexpr std::size_t kFewestOpenLevels = 2;
// Above this limit the descriptors are not counted: a process holding that many is not ours.
constexpr rlim_t kCountedLimit = 16384;

// Descriptors the process may still open.
std::size_t FreeDescriptors() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > kCountedLimit)
    return kCountedLimit;
  // One call tells which of the descriptors below the limit are open.
  std::vector<pollfd> fds(limit.rlim_cur);
  for (std::size_t i = 0; i < fds.size(); ++i) fds[i] = pollfd{static_cast<int>(i), 0, 0};
  if (poll(fds.data(), fds.size(), 0) < 0) return 0;
  return static_cast<std::size_t>(std::count_if(
      fds.begin(), fds.end(), [](const pollfd& fd) { return fd.revents & POLLNVAL; }));
}

// How many threads walk, and how many levels each keeps open, so that all of them together stay
// within the descriptors left.
walk::CrewPlan PlanThreads(unsigned asked) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  walk::CrewPlan plan;
  plan.Threads = std::min(asked == 0 ? cores : asked, kMostThreads);
  plan.ThreadsOnDisk =
      asked == 0 ? std::min(cores * kThreadsPerCoreOnDisk, kMostThreads) : plan.Threads;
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

}  // namespace

void WalkTree(const std::string& path, WalkTotals& totals, const WalkOptions& options) {
  if (options.Breakdown != nullptr) *options.Breakdown = WalkBreakdown{};
  const int fd = OpenDirectory(path);
  if (fd < 0) return;
  MountScope mount;  // the start's: a walk never leaves it
  if (!mount.Start(fd)) {
    close(fd);
    return;
  }
  walk::Tally tally(options.Breakdown != nullptr);
  const walk::CrewPlan plan = PlanThreads(options.Threads);
  if (plan.ThreadsOnDisk == 1) {
    walk::LevelWalker walker({.Mount = &mount,
                              .Sums = &tally,
                              .Cancel = options.Cancel,
                              .MaxOpenLevels = kMaxOpenLevels});
    walker.WalkStart(fd);
    walker.Flush();
  } else {
    walk::Crew crew(mount, tally, options.Cancel, plan);
    crew.Run(fd);
  }
  tally.AddTo(totals, options.Breakdown);
}

}  // namespace platform
