// The running figures of a walk: another thread reads them while the walk goes on, and they end
// at the totals the walk adds.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "platform/DirEntries.h"
#include "platform/TreeWalk.h"
#include "support/TempTree.h"
#include "support/TotalsText.h"
#include "unit/platform_walk_helpers.h"

namespace {

using platform::WalkFigures;
using platform::WalkProgress;
using testsupport::Text;

// Holds whichever walk thread opens the `nth` directory named "d..." until the reading thread has
// read the figures; a walk that never gets there, or a reader that never comes, fails the test
// instead of hanging it.
class HeldWalk {
 public:
  explicit HeldWalk(int nth) : nth_(nth) {
    platform::SetOpenObserver([this](std::string_view name) {
      if (name.empty() || name[0] != 'd') return;
      std::unique_lock<std::mutex> lock(mutex_);
      if (++opened_ != nth_) return;
      held_ = true;
      changed_.notify_all();
      released_ = changed_.wait_for(lock, kLongest, [this] { return read_; });
    });
  }
  ~HeldWalk() { platform::SetOpenObserver({}); }
  // Reads the figures while the walk is held there.
  bool ReadWhileHeld(const WalkProgress& progress, WalkFigures& figures) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, kLongest, [this] { return held_; })) return false;
    figures = progress.Snapshot();
    read_ = true;
    changed_.notify_all();
    return true;
  }
  bool Released() const { return released_; }

 private:
  static constexpr auto kLongest = std::chrono::seconds(60);
  const int nth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int opened_ = 0;
  bool held_ = false;
  bool read_ = false;
  bool released_ = false;
};

TEST(WalkProgress, FiguresGrowWhileTheWalkRunsAndEndAtItsTotals) {
  // The start's own 3 files (60 bytes), then 10 directories, each with a file of 1000 bytes and a
  // directory below holding one of 1 byte.
  testsupport::TempTree tree;
  for (int i = 0; i < 3; ++i) tree.File("f" + std::to_string(i), 10 * (i + 1));
  for (int i = 0; i < 10; ++i) {
    tree.File("d" + std::to_string(i) + "/file", 1000);
    tree.File("d" + std::to_string(i) + "/e/g", 1);
  }
  for (bool split : {false, true}) {
    for (unsigned threads : walktest::kThreadCounts) {
      const std::string walk = std::to_string(threads) + (split ? " threads, split" : " threads");
      WalkProgress progress;
      WalkFigures totals;
      platform::WalkBreakdown breakdown;
      platform::WalkOptions options;
      options.Threads = threads;
      options.Progress = &progress;
      options.Breakdown = split ? &breakdown : nullptr;
      WalkFigures during;
      bool read = false;
      {
        HeldWalk held(4);
        std::thread walker([&] { platform::WalkTree(tree.Path(), totals, options); });
        read = held.ReadWhileHeld(progress, during);
        walker.join();
        EXPECT_TRUE(held.Released()) << walk;
      }
      ASSERT_TRUE(read) << walk;
      // Held before its fourth subdirectory is opened: the start's files are in, not all of the
      // rest (that directory's file is not).
      EXPECT_GE(during.Files, 3) << walk;
      EXPECT_GE(during.Bytes, 60) << walk;
      EXPECT_LE(during.Bytes, 10070 - 1000) << walk;
      EXPECT_LT(during.Files, 23) << walk;
      EXPECT_EQ(Text(totals), "10070 23 20") << walk;
      // Every figure, those that the text leaves out too.
      EXPECT_TRUE(progress.Snapshot() == totals) << walk << ": " << Text(progress.Snapshot());
      if (split) {
        // No file here has several links: the parts add up to the whole.
        WalkFigures parts = breakdown.Own;
        for (const platform::SubtreeTotals& subdir : breakdown.Subdirs) parts.Add(subdir.Totals);
        EXPECT_TRUE(parts == totals) << walk << ": " << Text(parts);
      }
    }
  }
}

}  // namespace
