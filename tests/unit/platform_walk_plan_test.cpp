// How many threads a walk runs: the CPUs the process may use (its affinity, its cgroups' CPU
// quota) and the descriptors it has left, counted without touching any of them.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DirEntries.h"
#include "platform/Drives.h"
#include "platform/TreeWalkPlan.h"
#include "support/ChildProcess.h"
#include "support/TempTree.h"
#include "unit/platform_walk_helpers.h"

namespace {

using platform::walk::CgroupCpuLimit;

// Mount table lines: cgroup v2 on /sys/fs/cgroup; v1 hierarchies on /sys/fs/cgroup/<name>.
constexpr const char* kV2Mount =
    "30 25 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 rw\n";
constexpr const char* kV1Mounts =
    "31 25 0:27 / /sys/fs/cgroup/memory rw shared:5 - cgroup cgroup rw,memory\n"
    "32 25 0:28 / /sys/fs/cgroup/cpu,cpuacct rw shared:6 - cgroup cgroup rw,cpu,cpuacct\n";
// A container's view: only its own cgroup is mounted, at the hierarchy's top.
constexpr const char* kV2ContainerMount =
    "40 35 0:26 /system.slice/box.scope /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n";

struct QuotaCase {
  const char* Name;
  std::string Cgroups;
  std::string MountInfo;
  std::map<std::string, std::string> Files;
  std::optional<unsigned> Cpus;
};

class CgroupQuota : public testing::TestWithParam<QuotaCase> {};

TEST_P(CgroupQuota, AllowsTheCpusOfTheTightestQuotaRoundedUp) {
  const QuotaCase& c = GetParam();
  const auto read = [&c](const std::string& path) -> std::optional<std::string> {
    const auto file = c.Files.find(path);
    if (file == c.Files.end()) return std::nullopt;
    return file->second;
  };
  EXPECT_EQ(CgroupCpuLimit(c.Cgroups, c.MountInfo, read), c.Cpus);
}

const std::string kV2Slice = "/sys/fs/cgroup/user.slice";
const std::string kV2Leaf = "/sys/fs/cgroup/user.slice/app.scope";
const std::string kV1Cpu = "/sys/fs/cgroup/cpu,cpuacct";

INSTANTIATE_TEST_SUITE_P(
    Texts, CgroupQuota,
    testing::Values(
        QuotaCase{"V2NoQuota",
                  "0::/user.slice/app.scope\n",
                  kV2Mount,
                  {{kV2Leaf + "/cpu.max", "max 100000\n"}, {kV2Slice + "/cpu.max", "max 100000\n"}},
                  std::nullopt},
        QuotaCase{"V2FractionRoundsUp",
                  "0::/user.slice/app.scope\n",
                  kV2Mount,
                  {{kV2Leaf + "/cpu.max", "150000 100000\n"}},
                  2},
        QuotaCase{"V2BelowOneCpuIsOne",
                  "0::/user.slice/app.scope\n",
                  kV2Mount,
                  {{kV2Leaf + "/cpu.max", "20000 100000\n"}},
                  1},
        QuotaCase{
            "V2AParentsQuotaHolds",
            "0::/user.slice/app.scope\n",
            kV2Mount,
            {{kV2Leaf + "/cpu.max", "800000 100000\n"}, {kV2Slice + "/cpu.max", "300000 100000\n"}},
            3},
        QuotaCase{"V2ContainerSeesItsOwnTop",
                  "0::/\n",
                  kV2ContainerMount,
                  {{"/sys/fs/cgroup/cpu.max", "100000 100000\n"}},
                  1},
        QuotaCase{"V2ContainerPathBelowTheMountRoot",
                  "0::/system.slice/box.scope/inner\n",
                  kV2ContainerMount,
                  {{"/sys/fs/cgroup/inner/cpu.max", "max 100000\n"},
                   {"/sys/fs/cgroup/cpu.max", "250000 100000\n"}},
                  3},
        QuotaCase{"V1CpuHierarchy",
                  "5:memory:/box\n4:cpu,cpuacct:/box\n0::/\n",
                  kV1Mounts,
                  {{kV1Cpu + "/box/cpu.cfs_quota_us", "50000\n"},
                   {kV1Cpu + "/box/cpu.cfs_period_us", "100000\n"},
                   {kV1Cpu + "/cpu.cfs_quota_us", "-1\n"},
                   {kV1Cpu + "/cpu.cfs_period_us", "100000\n"}},
                  1},
        QuotaCase{"V1NoQuota",
                  "4:cpu,cpuacct:/box\n",
                  kV1Mounts,
                  {{kV1Cpu + "/box/cpu.cfs_quota_us", "-1\n"},
                   {kV1Cpu + "/box/cpu.cfs_period_us", "100000\n"}},
                  std::nullopt},
        QuotaCase{"HybridTakesTheTighter",
                  "4:cpu,cpuacct:/box\n0::/user.slice/app.scope\n",
                  std::string(kV2Mount) + kV1Mounts,
                  {{kV1Cpu + "/box/cpu.cfs_quota_us", "400000\n"},
                   {kV1Cpu + "/box/cpu.cfs_period_us", "100000\n"},
                   {kV2Leaf + "/cpu.max", "250000 100000\n"}},
                  3},
        QuotaCase{"NonsenseIsNoQuota",
                  "0::/user.slice/app.scope\n4:cpu:\n",
                  kV2Mount,
                  {{kV2Leaf + "/cpu.max", "lots 0\n"}, {kV2Slice + "/cpu.max", "\n"}},
                  std::nullopt},
        QuotaCase{"OddPathsAreNoQuota",
                  "0::user.slice\n0::/../..\n4:cpu:box\n",
                  std::string(kV2Mount) + kV1Mounts,
                  {},
                  std::nullopt},
        QuotaCase{"NoCgroupMounted", "0::/user.slice/app.scope\n", "", {}, std::nullopt}),
    [](const testing::TestParamInfo<QuotaCase>& param) { return std::string(param.param.Name); });

// The threads that opened a directory during a walk.
std::size_t ThreadsThatWalked(const std::string& path, unsigned threads) {
  std::mutex mutex;
  std::set<std::thread::id> ids;
  platform::SetOpenObserver([&](std::string_view) {
    std::lock_guard<std::mutex> lock(mutex);
    ids.insert(std::this_thread::get_id());
  });
  walktest::WalkWith(path, threads);
  platform::SetOpenObserver({});
  return ids.size();
}

TEST(WalkPlan, AProcessBoundToOneCpuWalksOnOneThread) {
  testsupport::TempTree tree;
  // On a file system in memory, where the walk never waits on a disk (which would call more
  // threads), and wide enough that a second thread, were there one, would get work.
  auto result = testsupport::RunOnScratchFileSystem(tree, [&] {
    for (int i = 0; i < 64; ++i)
      for (int j = 0; j < 8; ++j) tree.Dir("d" + std::to_string(i) + "/e" + std::to_string(j));
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) return std::string("cannot bind");
    std::size_t most = 0;
    for (int walk = 0; walk < 5; ++walk) most = std::max(most, ThreadsThatWalked(tree.Path(), 0));
    return std::to_string(platform::walk::UsableCpus()) + " " + std::to_string(most);
  });
  EXPECT_EQ(result.value_or("failed"), "1 1");
}

std::string TextOf(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.close();
  return out.good();
}

// Whether a cgroup's subtree_control text ("cpuset cpu io memory") names `controller`.
bool HandsDown(const std::string& subtreeControl, const std::string& controller) {
  std::istringstream words(subtreeControl);
  for (std::string word; words >> word;)
    if (word == controller) return true;
  return false;
}

// A cgroup of the test's own at the top of a hierarchy that has the CPU controller (v1's cpu
// hierarchy or v2's, where the top hands the controller down), with a quota of one CPU; removed
// when done with, once nothing runs in it. Not made where the system allows no such cgroup.
class OneCpuCgroup {
 public:
  OneCpuCgroup() {
    const std::string name = "/varnelo-test-" + std::to_string(getpid());
    for (const platform::MountEntry& mount :
         platform::ParseMountInfo(TextOf("/proc/self/mountinfo"))) {
      const bool v1 = mount.FsType == "cgroup" &&
                      access((mount.MountPoint + "/cpu.cfs_quota_us").c_str(), F_OK) == 0;
      const bool v2 = mount.FsType == "cgroup2" &&
                      HandsDown(TextOf(mount.MountPoint + "/cgroup.subtree_control"), "cpu");
      if (!v1 && !v2) continue;
      const std::string dir = mount.MountPoint + name;
      if (mkdir(dir.c_str(), 0755) != 0) continue;
      const bool quota = v1 ? Write(dir + "/cpu.cfs_period_us", "100000") &&
                                  Write(dir + "/cpu.cfs_quota_us", "100000")
                            : Write(dir + "/cpu.max", "100000 100000");
      if (quota) {
        dir_ = dir;
        return;
      }
      rmdir(dir.c_str());
    }
  }
  ~OneCpuCgroup() {
    if (!dir_.empty()) rmdir(dir_.c_str());
  }
  bool Made() const { return !dir_.empty(); }
  // Moves the calling process into it.
  bool Join() const { return Write(dir_ + "/cgroup.procs", std::to_string(getpid())); }

 private:
  std::string dir_;
};

// A process that may run on every CPU, in a cgroup whose quota allows one, walks on one thread.
TEST(WalkPlan, AProcessInACgroupWithAQuotaOfOneCpuPlansOneThread) {
  if (platform::walk::UsableCpus() < 2)
    GTEST_SKIP() << "one CPU here: a quota of one shows nothing";
  const OneCpuCgroup cgroup;
  if (!cgroup.Made()) GTEST_SKIP() << "no cgroup with a CPU quota can be made here";
  auto result = testsupport::RunInChild([&]() -> std::string {
    if (!cgroup.Join()) return "cannot join";
    return std::to_string(platform::walk::UsableCpus()) + " " +
           std::to_string(platform::walk::PlanThreads(0).Threads);
  });
  EXPECT_EQ(result.value_or("failed"), "1 1");
}

// The descriptors left, counted as the process's own table has them, with /proc or without it.
TEST(WalkPlan, FreeDescriptorsAreCountedWithOrWithoutProc) {
  for (bool hideProc : {false, true}) {
    auto result = testsupport::RunInChild([&]() -> std::string {
      if (hideProc && (!testsupport::EnterPrivateMountNamespace() ||
                       mount("varnelo-test", "/proc", "tmpfs", 0, nullptr) != 0))
        return "no mounts";
      testsupport::LowerOpenFileLimit(200);
      std::vector<int> open;
      for (int fd; open.size() < 50 && (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        open.push_back(fd);
      const std::size_t withFifty = platform::walk::FreeDescriptors();
      for (int fd : open) close(fd);
      return std::to_string(platform::walk::FreeDescriptors() - withFifty);
    });
    if (result == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
    EXPECT_EQ(result.value_or("failed"), "50") << (hideProc ? "without /proc" : "with /proc");
  }
}

}  // namespace
