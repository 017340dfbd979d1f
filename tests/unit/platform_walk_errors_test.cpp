// What a walk leaves out of its totals, and says so: directories it cannot read, entries that
// vanish while it runs, and subtrees moved away while it is below them.
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <QLoggingCategory>
#include <QString>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/DirEntries.h"
#include "platform/TreeWalk.h"
#include "support/ChildProcess.h"
#include "support/TempTree.h"
#include "support/TotalsText.h"
#include "unit/platform_walk_helpers.h"

namespace {

using testsupport::TempTree;
using walktest::kThreadCounts;

// "bytes files directories | unreadable vanished" of a walk with `threads` threads.
std::string Account(const std::string& path, unsigned threads) {
  platform::WalkTotals totals;
  platform::WalkOptions options;
  options.Threads = threads;
  platform::WalkTree(path, totals, options);
  return testsupport::Text(totals) + " | " + std::to_string(totals.Unreadable) + " " +
         std::to_string(totals.Vanished);
}

// Runs `action` once, at the first opening of a directory whose name is one of `names`, from
// whichever thread of the walk opens it.
class AtFirstOpening {
 public:
  AtFirstOpening(std::vector<std::string> names, std::function<void(std::string_view)> action)
      : names_(std::move(names)), action_(std::move(action)) {
    platform::SetOpenObserver([this](std::string_view name) {
      for (const std::string& wanted : names_)
        if (name == wanted) std::call_once(once_, action_, name);
    });
  }
  ~AtFirstOpening() { platform::SetOpenObserver({}); }
  AtFirstOpening(const AtFirstOpening&) = delete;
  AtFirstOpening& operator=(const AtFirstOpening&) = delete;

 private:
  std::vector<std::string> names_;
  std::function<void(std::string_view)> action_;
  std::once_flag once_;
};

void Rename(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) std::perror(("rename " + from).c_str());
}

TEST(WalkErrors, UnreadableDirectoriesAndEntriesAreCountedAndLogged) {
  TempTree tree;
  tree.File("readable", 5);
  tree.Dir("locked");
  tree.File("locked/inside", 100);
  // Listable but not searchable: its names are read, but nothing can be asked about them.
  tree.Dir("blind");
  tree.File("blind/one", 10);
  tree.File("blind/two", 20);
  tree.Chmod("locked", 0);
  tree.Chmod("blind", 0444);
  auto result = testsupport::RunAsNobody([&] {
    if (access((tree / "locked").c_str(), R_OK) == 0) return std::string("readable");
    static std::vector<std::string> logged;
    static std::mutex loggedMutex;  // the walk's threads log too
    QLoggingCategory::setFilterRules(QStringLiteral("platform.walk.info=true"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
      std::lock_guard<std::mutex> lock(loggedMutex);
      if (std::string_view(context.category) == "platform.walk")
        logged.push_back(text.toStdString());
    });
    std::string text;
    for (unsigned threads : kThreadCounts) text += Account(tree.Path(), threads) + "\n";
    QLoggingCategory::setFilterRules(QStringLiteral("platform.walk.info=false"));
    const std::string line = Account(tree.Path(), 1);  // off again: nothing more is logged
    return text + std::to_string(logged.size()) + "\n" + logged.at(0) + "\n" + line;
  });
  ASSERT_TRUE(result.has_value());
  // The two names in "blind" are files of unknown size; "locked" is a directory and no more.
  std::string expected;
  for (std::size_t walk = 0; walk < std::size(kThreadCounts); ++walk) expected += "5 3 2 | 3 0\n";
  // Each walk logs the three places it left out.
  EXPECT_THAT(*result,
              testing::StartsWith(expected + std::to_string(3 * std::size(kThreadCounts)) + "\n"));
  EXPECT_THAT(*result, testing::HasSubstr("not readable: " + tree.Path()));
  EXPECT_THAT(*result, testing::HasSubstr("Permission denied"));
  EXPECT_THAT(*result, testing::EndsWith("\n5 3 2 | 3 0"));
}

TEST(WalkErrors, AnEntryRemovedAfterItWasListedIsCountedAsVanished) {
  for (unsigned threads : kThreadCounts) {
    TempTree tree;
    tree.Dir("a");
    tree.File("a/f", 1);
    tree.Dir("b");
    tree.File("b/f", 1);
    // Whichever of the two the walk opens first, the other is gone by the time it comes to it.
    AtFirstOpening remove({"a", "b"}, [&](std::string_view name) {
      const std::string other = name == "a" ? "b" : "a";
      unlink((tree / (other + "/f")).c_str());
      rmdir((tree / other).c_str());
    });
    // Both were met as directories; only one could be read.
    EXPECT_EQ(Account(tree.Path(), threads), "1 1 2 | 0 1") << threads << " threads";
  }
}

// A chain deeper than the levels a walk keeps open: climbing back, it reopens closed levels.
class MovedWhileBelow : public testing::Test {
 protected:
  static constexpr int kDepth = 100;  // well past the walk's 64 open levels
  void SetUp() override {
    tree_.Dir("top");
    std::string path = "top";
    for (int level = 1; level <= kDepth; ++level) {
      path += "/d" + std::to_string(level);
      tree_.Dir(path);
      tree_.File(path + "/f", 1);
    }
    tree_.Dir(path + "/leaf");
  }
  std::string Level(int level) const {
    std::string path = tree_ / "top";
    for (int i = 1; i <= level; ++i) path += "/d" + std::to_string(i);
    return path;
  }
  TempTree tree_;
};

TEST_F(MovedWhileBelow, ALevelMovedOutOfItsParentIsFoundAgainByNames) {
  for (unsigned threads : kThreadCounts) {
    // The walk is at the bottom; d4 leaves d3 for the top. Climbing out of d4, its ".." is no
    // longer d3, so d3 (long closed) is reopened by its names from the start.
    AtFirstOpening move({"leaf"}, [&](std::string_view) { Rename(Level(4), tree_ / "moved"); });
    EXPECT_EQ(Account(tree_ / "top/", threads), "100 100 101 | 0 0") << threads << " threads";
    Rename(tree_ / "moved", Level(3) + "/d4");
  }
}

TEST_F(MovedWhileBelow, ALevelThatCannotBeFoundAgainEndsItsSubtreeAsVanished) {
  for (unsigned threads : kThreadCounts) {
    // d4 leaves as above, and d3 gets another name: the names lead nowhere now. Everything was
    // counted already; what could still be below d3 is out of reach, and said to be.
    AtFirstOpening move({"leaf"}, [&](std::string_view) {
      Rename(Level(4), tree_ / "moved");
      Rename(Level(3), Level(2) + "/renamed");
    });
    EXPECT_EQ(Account(tree_ / "top/", threads), "100 100 101 | 0 1") << threads << " threads";
    Rename(Level(2) + "/renamed", Level(3));
    Rename(tree_ / "moved", Level(3) + "/d4");
  }
}

}  // namespace
