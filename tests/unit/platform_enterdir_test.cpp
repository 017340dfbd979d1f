// Entering a directory the user names: resolved as the system resolves it (links followed, ".."
// of what a link led to), refused when it cannot be opened for listing, given up when its disk
// does not answer; a refusal leaves the current directory as it was.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DiskCalls.h"
#include "platform/Drives.h"
#include "platform/EnterDirectory.h"
#include "platform/Paths.h"
#include "support/ChildProcess.h"
#include "support/FuseMount.h"
#include "support/ShortDiskTimings.h"
#include "support/TempTree.h"

namespace {

using testsupport::TempTree;

std::string MountTable() {
  std::ifstream table("/proc/self/mountinfo");
  return std::string(std::istreambuf_iterator<char>(table), {});
}

std::string Reason(int error) {
  return std::generic_category().message(error);
}

class EnterDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    before = platform::GetCurrentDir();
    tree.Dir("real/sub");
    tree.File("file", 3);
    start = platform::WithoutClosingSlash(tree.Dir("start"));
    tree.Link("start/rel", "../real");
    tree.Link("start/abs", tree / "real");
    tree.Link("start/chain", "rel/sub");
    tree.Link("start/loop", "loop");
    tree.Link("start/dangling", "nowhere");
    ASSERT_EQ(::chdir(start.c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(::chdir(before.c_str()), 0); }

  std::string before;
  TempTree tree;
  std::string start;
};

TEST_F(EnterDirectoryTest, EntersWhereTheSystemResolvesThePath) {
  const std::string real = tree / "real";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"../real", real},
      {tree / "real/sub/", real + "/sub"},
      {"rel", real},
      {"abs/sub", real + "/sub"},
      {"chain", real + "/sub"},
      // ".." of a link's directory is the parent of where it led, not the link's own.
      {"rel/sub/..", real},
      {"rel/../start", start},
      {"./rel//sub/.", real + "/sub"},
      {".", start},
      {"/", "/"},
  };
  for (const auto& [given, expected] : cases) {
    ASSERT_EQ(::chdir(start.c_str()), 0);
    const platform::EnteredDirectory entered = platform::EnterDirectory(given);
    EXPECT_TRUE(entered.Entered) << given << ": " << entered.Failure;
    EXPECT_EQ(entered.Failure, "") << given;
    EXPECT_EQ(platform::GetCurrentDir(), expected) << given;
  }
}

TEST_F(EnterDirectoryTest, APathThatLeadsToNoDirectoryLeavesTheCurrentDirectory) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"missing", ENOENT},        {"../file", ENOTDIR}, {"../file/..", ENOTDIR},
      {tree / "file", ENOTDIR},   {"loop", ELOOP},      {"dangling", ENOENT},
      {"rel/missing/..", ENOENT}, {"", ENOENT},
  };
  for (const auto& [given, error] : cases) {
    const platform::EnteredDirectory entered = platform::EnterDirectory(given);
    EXPECT_FALSE(entered.Entered) << given;
    EXPECT_EQ(entered.Failure, Reason(error)) << given;
    EXPECT_EQ(platform::GetCurrentDir(), start) << given;
  }
}

TEST_F(EnterDirectoryTest, ADirectoryThatCannotBeListedIsNotEntered) {
  tree.Dir("searchable", 0711);  // a user may pass through it, but not list it
  tree.Dir("closed", 0700);
  const auto result = testsupport::RunAsNobody([this] {
    std::string outcome;
    for (const char* given : {"../searchable", "../closed", "../real"}) {
      const platform::EnteredDirectory entered = platform::EnterDirectory(given);
      outcome += std::string(given) + ": " + (entered.Entered ? "entered" : entered.Failure) +
                 " in " + platform::LastName(platform::GetCurrentDir()) + "\n";
      if (::chdir(start.c_str()) != 0) return std::string("no way back");
    }
    return outcome;
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "../searchable: " + Reason(EACCES) + " in start\n../closed: " +
                         Reason(EACCES) + " in start\n../real: entered in real\n");
}

TEST_F(EnterDirectoryTest, ADiskThatDoesNotAnswerIsGivenUpAndLeavesTheCurrentDirectory) {
  // A call of the tree's disk that is out past its deadline: the disk counts as not answering.
  platform::DiskTicket stuck = platform::BeginDiskCall(
      tree / "real", platform::DiskClock::now() - std::chrono::milliseconds(1));
  ASSERT_TRUE(stuck);
  ASSERT_TRUE(platform::DiskStuck(tree / "real"));
  for (const std::string& given : {tree / "real", std::string("rel")}) {
    const platform::EnteredDirectory entered = platform::EnterDirectory(given);
    EXPECT_FALSE(entered.Entered) << given;
    EXPECT_EQ(entered.Failure, "the disk does not answer") << given;
    EXPECT_EQ(platform::GetCurrentDir(), start) << given;
  }
  stuck.Release();
  EXPECT_TRUE(platform::EnterDirectory(tree / "real").Entered);
}

TEST_F(EnterDirectoryTest, ALinkIntoAShareThatDoesNotAnswerLeavesTheLinksOwnDiskFree) {
  TempTree share;
  const auto result = testsupport::RunInChild([&] {
    if (!testsupport::EnterPrivateMountNamespace()) return std::string("-");
    // The table the parent opened shows the parent's mounts: read the child's own each time.
    platform::SetDriveOverrides({.MountInfo = [] { return MountTable(); }});
    const testsupport::ShortDiskTimings timings;
    if (!testsupport::FuseMount::Available()) return std::string("-");
    testsupport::FuseMount silent(platform::WithoutClosingSlash(share.Path()),
                                  testsupport::FuseMode::Silent);
    if (!silent.Mounted()) return "not mounted: " + silent.Error();
    tree.Link("start/share", share / "dir");
    const platform::EnteredDirectory entered = platform::EnterDirectory("share");
    // The silent disk is the one the link leads to; the link's own disk is not taken for it.
    const std::string outcome =
        (entered.Entered ? "entered" : entered.Failure) +
        (platform::DiskStuck(start) ? ", here stuck" : ", here free") +
        (platform::DiskStuck(share.Path()) ? ", share stuck" : ", share free") + " in " +
        platform::LastName(platform::GetCurrentDir());
    silent.Stop();  // the call still waiting on it fails now
    return outcome;
  });
  ASSERT_TRUE(result.has_value());
  if (*result == "-") GTEST_SKIP() << "no FUSE file system may be mounted here";
  EXPECT_EQ(*result, "the disk does not answer, here free, share stuck in start");
}

// A share that answers every request, one at a time, after a delay. Where the whole of entering
// one of its directories takes longer than the deadline, the program says that the disk does not
// answer, and the process stays where it was also once the share has answered; where it takes
// less, the process is there.
TEST_F(EnterDirectoryTest, ADirectoryWhoseDiskAnswersTooLateIsNotEnteredLater) {
  const auto result = testsupport::RunInChildWithin(std::chrono::seconds(60), [&] {
    if (!testsupport::EnterPrivateMountNamespace()) return std::string("-");
    platform::SetDriveOverrides({.MountInfo = [] { return MountTable(); }});
    const testsupport::ShortDiskTimings timings;
    if (!testsupport::FuseMount::Available()) return std::string("-");
    std::string outcome;
    // Each name is looked up well within the deadline; opening the directory and the change of
    // directory after it take two of the 80 ms answers, and the close between them one more.
    for (const int delay : {10, 80}) {
      const std::string dir = tree.Dir("share" + std::to_string(delay));
      testsupport::FuseMount share(platform::WithoutClosingSlash(dir),
                                   testsupport::FuseMode::Directories,
                                   std::chrono::milliseconds(delay));
      if (!share.Mounted()) return "not mounted: " + share.Error();
      if (::chdir(start.c_str()) != 0) return std::string("no way back");
      const platform::EnteredDirectory entered =
          platform::EnterDirectory(dir + testfuse::kShareDirectoryPrefix + "00");
      // Until the share has answered every call still out on it (bounded).
      for (int i = 0; i < 1000 && platform::DiskCallsOut() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      outcome += std::to_string(delay) + " ms: " + (entered.Entered ? "entered" : entered.Failure) +
                 " in " + platform::LastName(platform::GetCurrentDir()) + "\n";
      if (::chdir(start.c_str()) != 0) return std::string("no way back");
    }
    return outcome;
  });
  ASSERT_TRUE(result.has_value());
  if (*result == "-") GTEST_SKIP() << "no FUSE file system may be mounted here";
  EXPECT_EQ(*result, std::string("10 ms: entered in ") + testfuse::kShareDirectoryPrefix +
                         "00\n80 ms: the disk does not answer in start\n");
}

}  // namespace
