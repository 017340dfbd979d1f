// The walk on several threads: the work shared by directories and within a large directory, the
// descriptors within a low limit, stopping, and a walk's totals split at its start.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/DirEntries.h"
#include "platform/DirSearch.h"
#include "platform/TreeWalk.h"
#include "support/ChildProcess.h"
#include "support/FuseMount.h"
#include "support/TempTree.h"
#include "support/TotalsText.h"
#include "unit/platform_walk_helpers.h"

namespace {

using platform::WalkBreakdown;
using platform::WalkFigures;
using platform::WalkOptions;
using testsupport::TempTree;
using testsupport::Text;
using walktest::Expected;
using walktest::Walk;
using walktest::WriteFileAt;

int OpenAt(int dirFd, const std::string& name) {
  int fd = openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("openat " + name);
  return fd;
}

// Counts the new directory and returns it open; the caller has to close it.
int MakeDirAt(int dirFd, const std::string& name, Expected& expected) {
  if (mkdirat(dirFd, name.c_str(), 0755) != 0) throw std::runtime_error("mkdirat " + name);
  ++expected.Dirs;
  return OpenAt(dirFd, name);
}

// `count` directories below `top`, each holding `files` files and a chain of `depth` more.
Expected BuildForest(const std::string& top, int count, int files, int depth) {
  Expected expected;
  int topFd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < count; ++i) {
    int fd = MakeDirAt(topFd, "tree" + std::to_string(i), expected);
    // Files are placed at levels 0 to `depth`, so each top directory adds depth + 1 directories.
    // With 64 trees, 6 files and depth 12 that makes 832 directories and 4992 files.
    for (int level = 0; level <= depth; ++level) {
      for (int f = 0; f < files; ++f)
        WriteFileAt(fd, ("f" + std::to_string(f)).c_str(), i + f + level, expected);
      // The deepest level gets its files but no further "sub".
      if (level == depth) break;
      int next = MakeDirAt(fd, "sub", expected);
      close(fd);
      fd = next;
    }
    close(fd);
  }
  close(topFd);
  return expected;
}

// The threads that opened a directory while it lived.
class OpeningThreads {
 public:
  // The observer runs on whichever thread opens a directory, so the set is guarded by the mutex.
  OpeningThreads() {
    platform::SetOpenObserver([this](std::string_view) {
      std::lock_guard<std::mutex> lock(mutex_);
      threads_.insert(std::this_thread::get_id());
    });
  }
  // The observer holds `this` and must be gone before the object is.
  ~OpeningThreads() { platform::SetOpenObserver({}); }
  std::size_t Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::set<std::thread::id> threads_;
};

TEST(ParallelWalk, SharesAWideTreeBetweenThreadsAndCountsEveryEntryOnce) {
  TempTree tree;
  const Expected expected = BuildForest(tree.Path(), 64, 6, 12);
  EXPECT_EQ(Walk(tree.Path()), expected.Text());
  // Each thread walks the directories handed to it: with this much work both take part, unless
  // the machine is so busy that the second one does not get to run before the first is done.
  std::size_t threads = 0;
  for (int attempt = 0; attempt < 10 && threads < 2; ++attempt) {
    // A new object for each attempt: ids gathered over several walks could add up to two although
    // each walk used a single thread.
    OpeningThreads opening;
    EXPECT_EQ(walktest::WalkWith(tree.Path(), 2), expected.Text());
    threads = opening.Count();
  }
  EXPECT_EQ(threads, 2u);
}

TEST(ParallelWalk, AHugeFlatDirectoryIsCountedOnceWhileThreadsReadItTogether) {
  TempTree tree;
  auto result = testsupport::RunOnScratchFileSystem(tree, [&] {
    Expected expected;
    int fd = open(tree.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Some fifteen listing buffers: each thread that comes reads on in the same listing.
    for (int i = 0; i < 12000; ++i) {
      // Names of many lengths, so that the listing's batches end at odd places.
      const std::string name = std::string(1 + i % 40, 'n') + std::to_string(i);
      WriteFileAt(fd, name.c_str(), i % 1000, expected);
    }
    for (int i = 0; i < 400; ++i) {
      int sub = MakeDirAt(fd, "dir" + std::to_string(i), expected);
      WriteFileAt(sub, "f", 3, expected);
      close(sub);
    }
    close(fd);
    return expected.Text() + "|" + Walk(tree.Path());
  });
  ASSERT_TRUE(result.has_value());
  const std::string expected = result->substr(0, result->find('|'));
  EXPECT_EQ(*result, expected + "|" + expected);
  EXPECT_EQ(expected, "5995200 12400 400");
}

// The rest of a large directory's listing is read on by another thread on the same open file;
// when that listing fails, both readers meet the error, and it is one directory left out.
TEST(ParallelWalk, AListingThatFailsWhileThreadsShareItIsCountedOnce) {
  TempTree tree;
  tree.Dir("share");
  auto result = testsupport::RunInChildWithin(std::chrono::seconds(60), [&]() -> std::string {
    if (!testsupport::FuseMount::Available() || !testsupport::EnterPrivateMountNamespace())
      return "no mounts";
    testsupport::FuseMount share(tree / "share", testsupport::FuseMode::FailingListing);
    if (!share.Mounted()) return "not mounted: " + share.Error();
    std::string out;
    for (unsigned threads : walktest::kThreadCounts)
      out += walktest::Account(tree / "share/", threads) + "\n";
    return out;
  });
  ASSERT_TRUE(result.has_value());
  if (*result == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
  const std::string first = result->substr(0, result->find('\n'));
  std::string expected;
  for (std::size_t walk = 0; walk < std::size(walktest::kThreadCounts); ++walk)
    expected += first + "\n";
  EXPECT_EQ(*result, expected);
  EXPECT_THAT(first, testing::EndsWith(" 0 | 1 0"));
  // The first part filled more than half a listing buffer (32 KB), so it was shared: a name of
  // this file system takes 56 bytes of a listing.
  const long files = std::stol(first.substr(first.find(' ') + 1));
  EXPECT_GT(files, 16 * 1024 / 56);
  EXPECT_LT(files, static_cast<long>(testfuse::kFailingListingFiles));
}

// So few descriptors that each thread keeps only two or three levels open; the comb of leaves on
// the way down keeps the threads handing work to each other all the while.
TEST(ParallelWalk, ManyThreadsStayWithinALowOpenFileLimit) {
  TempTree tree;
  auto result = testsupport::RunOnScratchFileSystem(tree, [&] {
    Expected expected =
        walktest::BuildChain(tree.Path(), 400, "d", [](int fd, int level, Expected& e) {
          // Besides the side branches, each level gets a leaf directory whose file is as many
          // bytes long as the level's number.
          walktest::SideBranches(fd, level, e);
          int leaf = MakeDirAt(fd, "leaf", e);
          WriteFileAt(leaf, "x", level, e);
          close(leaf);
        });
    // Measured after the tree is built, this leaves 24 descriptors for all threads together, far
    // fewer than the 400 levels of the chain. The limit ends with the child.
    testsupport::LowerOpenFileLimit(
        static_cast<unsigned long>(testsupport::OpenDescriptorCount() + 24));
    std::string out = expected.Text();
    for (unsigned threads : {2u, 3u, 8u}) out += "|" + walktest::WalkWith(tree.Path(), threads);
    return out;
  });
  ASSERT_TRUE(result.has_value());
  // The leaf files hold 1 + 2 + ... + 400 = 80200 bytes, the files on every tenth level 244 and
  // the four side files 4. Files are 400 + 40 + 4, directories 400 + 400 + 4.
  const std::string expected = "80448 444 804";
  EXPECT_EQ(*result, expected + "|" + expected + "|" + expected + "|" + expected);
}

TEST(ParallelWalk, ToldToStopEveryThreadEndsWithinADirectoryOrTwo) {
  TempTree tree;
  BuildForest(tree.Path(), 40, 2, 30);
  const int before = testsupport::OpenDescriptorCount();
  constexpr unsigned kThreads = 4;
  std::atomic<bool> cancel{false};
  std::mutex mutex;
  int opened = 0, openedAfterStop = 0;
  platform::SetOpenObserver([&](std::string_view) {
    std::lock_guard<std::mutex> lock(mutex);
    if (cancel) ++openedAfterStop;
    if (++opened == 200) cancel = true;
  });
  WalkFigures totals;
  WalkOptions options;
  options.Threads = kThreads;
  options.Cancel = &cancel;
  platform::WalkTree(tree.Path(), totals, options);
  platform::SetOpenObserver({});
  EXPECT_TRUE(cancel);
  EXPECT_LE(openedAfterStop, static_cast<int>(2 * kThreads));
  EXPECT_LT(totals.Dirs, 40 * 31);
  EXPECT_EQ(testsupport::OpenDescriptorCount(), before);
}

// What a split walk found, and what the walks of the start and of each subdirectory by itself
// find, for a tree of every kind of entry: "own|name totals|..." in the order found or listed.
std::string SplitWalk(const std::string& start, unsigned threads) {
  WalkBreakdown breakdown;
  WalkFigures totals;
  WalkOptions options;
  options.Threads = threads;
  options.Breakdown = &breakdown;
  platform::WalkTree(start, totals, options);
  std::string out = Text(totals) + "=" + Text(breakdown.Own);
  for (const auto& subdir : breakdown.Subdirs) out += "|" + subdir.Name + " " + Text(subdir.Totals);
  return out;
}

std::string SeparateWalks(const std::string& start) {
  WalkFigures total;
  platform::WalkTree(start, total);
  WalkFigures own = total;
  std::string subdirs;
  platform::DirSearch search;
  platform::DirEntry entry;
  if (search.Open(start)) {
    while (search.Next(entry)) {
      const std::string name(entry.Name);
      if (!entry.IsDirectory || name == "." || name == "..") continue;
      WalkFigures sub;
      platform::WalkTree(start + name + "/", sub);
      subdirs += "|" + name + " " + Text(sub);
      own.Bytes -= sub.Bytes;
      own.Files -= sub.Files;
      own.Dirs -= sub.Dirs;
    }
  }
  return Text(total) + "=" + Text(own) + subdirs;
}

TEST(ParallelWalk, ASplitWalkGivesEachSubdirectoryWhatItsOwnWalkGives) {
  TempTree tree;
  for (const char* dir : {"start", "start/a", "start/a/b", "start/a/b/c", "start/locked",
                          "start/semi", "start/semi/locked2", "start/mnt", "start/.hidden"})
    tree.Dir(dir);
  tree.File("start/f1", 10);
  tree.Link("start/to-a", "a");
  tree.File("start/a/x", 100);
  tree.File("start/a/b/y", 1000);
  tree.Link("start/a/b/to-x", "../x");
  tree.File("start/locked/z", 5);
  // Locked only after its file is in place, since an unprivileged user could not create it
  // afterwards.
  tree.Chmod("start/locked", 0);
  tree.File("start/semi/f", 7);
  tree.File("start/semi/locked2/w", 9);
  tree.Chmod("start/semi/locked2", 0);
  tree.File("start/.hidden/h", 3);
  const std::string start = tree / "start/";
  auto result = testsupport::RunInChild([&]() -> std::string {
    // Mounting needs privileges, so it comes before the change of user. The text returned on
    // failure lets the parent skip the test rather than fail it.
    if (!testsupport::EnterPrivateMountNamespace() ||
        mount("varnelo-test", (start + "mnt").c_str(), "tmpfs", 0, nullptr) != 0)
      return "no mounts";
    // Written after the mount, so the file lies on the other file system; its 1000 bytes must not
    // appear in the totals.
    tree.File("start/mnt/on-tmpfs", 1000);
    // Root may read directories of mode 0, so the locked ones would not be locked for it.
    if (!testsupport::BecomeNobody()) return "cannot become nobody";
    std::string out = SeparateWalks(start);
    for (unsigned threads : walktest::kThreadCounts) out += "\n" + SplitWalk(start, threads);
    return out;
  });
  ASSERT_TRUE(result.has_value());
  if (*result == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
  // The first line holds the separate walks. Their bytes are 10 + 1 for the start, 100 + 1000 + 4
  // below a, 7 in semi and 3 in .hidden, together 1125.
  const std::string separate = result->substr(0, result->find('\n'));
  // The link to "a" is a file of one byte, "b/to-x" one of four.
  EXPECT_EQ(separate.substr(0, separate.find('|')), "1125 7 7=11 2 4");
  // Looked up one by one, because the order of a listing is up to the file system.
  for (const char* subdir : {"|a 1104 3 2", "|locked 0 0 0", "|semi 7 1 1", "|.hidden 3 1 0"})
    EXPECT_NE(separate.find(subdir), std::string::npos) << subdir << " in " << separate;
  std::string expected = separate;
  // One line for each thread count follows the first, and each must match it exactly, order
  // included.
  for (std::size_t i = 0; i < std::size(walktest::kThreadCounts); ++i) expected += "\n" + separate;
  EXPECT_EQ(*result, expected);
}

TEST(ParallelWalk, ASplitWalkKeepsTheListingsOrderOfManySubdirectories) {
  TempTree tree;
  Expected built;
  int fd = open(tree.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Names in no order of their own, and more of them than one listing buffer holds.
  for (int i = 0; i < 600; ++i) {
    int sub = MakeDirAt(fd, "subdirectory-" + std::to_string(i * 7919 % 1511), built);
    if (i % 3 == 0) WriteFileAt(sub, "f", i, built);
    close(sub);
  }
  for (int i = 0; i < 600; ++i) WriteFileAt(fd, ("file" + std::to_string(i)).c_str(), 1, built);
  close(fd);
  const std::string separate = SeparateWalks(tree.Path());
  EXPECT_EQ(separate.substr(0, separate.find('=')), built.Text());
  for (unsigned threads : walktest::kThreadCounts)
    EXPECT_EQ(SplitWalk(tree.Path(), threads), separate) << threads << " threads";
}

TEST(ParallelWalk, ASplitWalkOfAMissingStartIsEmpty) {
  TempTree tree;
  WalkBreakdown breakdown;
  breakdown.Own.Files = 5;
  breakdown.Subdirs.push_back({"stale", {}});
  WalkFigures totals{.Bytes = 1, .Files = 2, .Dirs = 3};
  WalkOptions options;
  options.Breakdown = &breakdown;
  platform::WalkTree(tree / "missing/", totals, options);
  EXPECT_EQ(Text(totals), "1 2 3");
  EXPECT_EQ(Text(breakdown.Own), "0 0 0");
  EXPECT_TRUE(breakdown.Subdirs.empty());
}

}  // namespace
