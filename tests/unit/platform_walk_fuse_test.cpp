// The walk beside mounts that do not answer: a network share whose server is gone, below the
// start, and a file of such a mount held open by the process while it walks elsewhere.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/FuseMount.h"
#include "support/TempTree.h"
#include "unit/platform_walk_helpers.h"

namespace {

using testsupport::FuseMode;
using testsupport::FuseMount;
using testsupport::TempTree;

// Long enough for a walk under the sanitizers on a busy machine; a walk that waits on the mount
// waits for ever.
constexpr auto kWatchdog = std::chrono::seconds(60);

// A tree of 30 bytes in 2 files and 2 directories, with the mount point "mnt" below it.
class BesideAMount : public testing::Test {
 protected:
  BesideAMount() {
    tree_.File("ten", 10);
    tree_.Dir("sub");
    tree_.File("sub/twenty", 20);
    tree_.Dir("sub/empty");
    tree_.Dir("mnt");
  }
  // Account() of a walk of the tree with each number of threads, the mount made in `mode`;
  // `whileMounted` runs first, with the mount made.
  std::string WalkBeside(FuseMode mode, unsigned long openFileLimit,
                         const std::function<std::string()>& whileMounted = {}) {
    auto result = testsupport::RunInChildWithin(kWatchdog, [&]() -> std::string {
      if (!FuseMount::Available() || !testsupport::EnterPrivateMountNamespace()) return "no mounts";
      FuseMount mount(tree_ / "mnt", mode);
      if (!mount.Mounted()) return "not mounted: " + mount.Error();
      std::string out = whileMounted ? whileMounted() : "";
      testsupport::LowerOpenFileLimit(openFileLimit);
      for (unsigned threads : walktest::kThreadCounts)
        out += walktest::Account(tree_.Path(), threads) + "\n";
      return out;
    });
    return result.value_or("did not finish");
  }
  static std::string Expected(const std::string& line) {
    std::string expected;
    for (std::size_t walk = 0; walk < std::size(walktest::kThreadCounts); ++walk)
      expected += line + "\n";
    return expected;
  }
  TempTree tree_;
};

TEST_F(BesideAMount, ADeadShareBelowTheStartIsNeitherCountedNorEntered) {
  const std::string walked = WalkBeside(FuseMode::Silent, 1024);
  if (walked == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
  EXPECT_EQ(walked, Expected("30 2 2 | 0 0"));
}

// Sizing its crew, the walk counts the descriptors the process has left. It must not ask any of
// them, since a descriptor of a mount may make the mount's daemon answer, and it may not.
TEST_F(BesideAMount, AFileOfAMountThatDoesNotAnswerHeldOpenDoesNotHoldUpTheWalk) {
  int held = -1;
  const std::string walked = WalkBeside(FuseMode::UnansweredPoll, 1024, [&] {
    held = open((tree_ / "mnt/file").c_str(), O_RDONLY | O_CLOEXEC);
    char data[8] = {};
    return held >= 0 && read(held, data, sizeof data) == 5 ? std::string() : "cannot read";
  });
  if (walked == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
  EXPECT_EQ(walked, Expected("30 2 2 | 0 0"));
}

}  // namespace
