// How many threads a walk may run and how many levels each keeps open: from the CPUs the process
// may use and the descriptors it has left.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/TreeWalkCrew.h"

namespace platform::walk {

// The crew for a walk asked to run `asked` threads (0: as many as suit the machine).
CrewPlan PlanThreads(unsigned asked);

// Descriptors the process may still open below its soft limit, counted without touching any that
// is open (a descriptor of a mount may make the mount's daemon answer, and it may never).
std::size_t FreeDescriptors();

// The CPUs the process may run on (its affinity) within its cgroups' CPU quota; at least 1.
unsigned UsableCpus();

// Reads a file whole; nothing when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

// The CPUs that the CPU quotas of a process's cgroups allow it, rounded up (a quota of 1.5 CPUs
// allows 2); nothing when no quota limits it. `cgroups` is the text of /proc/self/cgroup,
// `mountInfo` that of /proc/self/mountinfo; `read` reads the cgroup files (cgroup v2: cpu.max;
// v1: cpu.cfs_quota_us and cpu.cfs_period_us) of the process's cgroup and of each one above it,
// since the quota of any of them holds. A pure function of its texts.
std::optional<unsigned> CgroupCpuLimit(std::string_view cgroups, const std::string& mountInfo,
                                       const FileReader& read);

}  // namespace platform::walk
