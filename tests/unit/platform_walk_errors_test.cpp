// What a walk leaves out of its totals, and says so: directories it cannot read, entries that
// vanish while it runs, and subtrees moved away while it is below them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <stdexcept>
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
using walktest::Account;
using walktest::kThreadCounts;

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

// The lines the walk logs while the object lives (the walk's threads log too).
class WalkLog {
 public:
  WalkLog() {
    Lines().clear();
    QLoggingCategory::setFilterRules(QStringLiteral("platform.walk.info=true"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
      std::lock_guard<std::mutex> lock(Mutex());
      if (std::string_view(context.category) == "platform.walk")
        Lines().push_back(text.toStdString());
    });
  }
  ~WalkLog() {
    QLoggingCategory::setFilterRules(QStringLiteral("platform.walk.info=false"));
    qInstallMessageHandler(nullptr);
  }
  WalkLog(const WalkLog&) = delete;
  WalkLog& operator=(const WalkLog&) = delete;
  // "; line" for each line logged so far.
  std::string Text() const {
    std::lock_guard<std::mutex> lock(Mutex());
    std::string text;
    for (const std::string& line : Lines()) text += "; " + line;
    return text;
  }
  std::size_t Count() const {
    std::lock_guard<std::mutex> lock(Mutex());
    return Lines().size();
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
};

// Each walk's own folder "work/<case>-<threads>/" named "work/N/", so that walks compare.
std::string WithRunsAsN(std::string text) {
  for (std::size_t at = text.find("work/"); at != std::string::npos; at = text.find("work/", at)) {
    at += 5;
    std::size_t end = at;
    while (end < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-'))
      ++end;
    if (end > at && end < text.size() && text[end] == '/') text.replace(at, end - at, "N");
  }
  return text;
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
    std::string text, line;
    std::size_t logged = 0;
    {
      WalkLog log;
      for (unsigned threads : kThreadCounts) text += Account(tree.Path(), threads) + "\n";
      logged = log.Count();
      line = log.Text();
    }
    // Off again: nothing more is logged.
    return text + std::to_string(logged) + "\n" + line + "\n" + Account(tree.Path(), 1);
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

// A chain deeper than the levels a walk keeps open: climbing back, it reopens closed levels. Each
// case runs in a child as the user nobody, on a chain of its own making (so that it may take a
// level's permissions away too), walked with every number of threads, and changed while the walk
// is at the bottom.
class MovedWhileBelow : public testing::Test {
 protected:
  static constexpr int kDepth = 100;  // well past the walk's 64 open levels
  MovedWhileBelow() {
    tree_.Dir("work");
    tree_.Chmod("work", 0777);
  }
  // work/<run>/top/d1/.../d100/leaf, each d with a file of one byte.
  std::string Build(const std::string& run) const {
    std::string path = "work/" + run + "/top";
    tree_.Dir(path);
    for (int level = 1; level <= kDepth; ++level) {
      path += "/d" + std::to_string(level);
      tree_.Dir(path);
      tree_.File(path + "/f", 1);
    }
    tree_.Dir(path + "/leaf");
    return tree_ / ("work/" + run + "/");
  }
  // The path of a level of the chain in `run`'s folder (0: top).
  static std::string Level(const std::string& run, int level) {
    std::string path = run + "top";
    for (int i = 1; i <= level; ++i) path += "/d" + std::to_string(i);
    return path;
  }
  // Account() of each walk, and what it logged, one walk a line.
  std::string WalkChanged(const std::function<void(const std::string& run)>& change) {
    const std::string tag = std::to_string(++walks_) + "-";
    auto result = testsupport::RunAsNobody([&] {
      std::string out;
      for (unsigned threads : kThreadCounts) {
        const std::string run = Build(tag + std::to_string(threads));
        WalkLog log;
        AtFirstOpening changeAtTheBottom({"leaf"}, [&](std::string_view) { change(run); });
        out += Account(run + "top/", threads);
        out += log.Text() + "\n";
      }
      return out;
    });
    return result.value_or("failed");
  }
  // The same line for every number of threads.
  static std::string Expected(const std::string& line) {
    std::string expected;
    for (std::size_t walk = 0; walk < std::size(kThreadCounts); ++walk) expected += line + "\n";
    return expected;
  }
  TempTree tree_;
  int walks_ = 0;
};

TEST_F(MovedWhileBelow, ALevelMovedOutOfItsParentIsFoundAgainByNames) {
  // d4 leaves d3 for the top. Climbing out of d4, its ".." is no longer d3, so d3 (long closed) is
  // reopened by its names from the start.
  EXPECT_EQ(WalkChanged([](const std::string& run) { Rename(Level(run, 4), run + "moved"); }),
            Expected("100 100 101 | 0 0"));
}

TEST_F(MovedWhileBelow, ALevelThatCannotBeFoundAgainIsCountedOnceWithTheReason) {
  // d4 or d30 leaves as above, and d3 gets another name or loses its permissions: the names lead
  // nowhere now. Everything was counted already; what could still be below d3 is out of reach,
  // and said to be once (not once for every closed level between d3 and the one that moved).
  const std::string gone = "vanished: " + tree_.Path() + "work/N/top/d1/d2/d3: " + strerror(ENOENT);
  const std::string locked =
      "not readable: " + tree_.Path() + "work/N/top/d1/d2/d3: " + strerror(EACCES);
  const struct {
    int Moved;
    bool Locked;
    std::string Line;
  } cases[] = {{4, false, "100 100 101 | 0 1; " + gone},
               {30, false, "100 100 101 | 0 1; " + gone},
               {30, true, "100 100 101 | 1 0; " + locked}};
  for (const auto& c : cases) {
    const std::string walked = WalkChanged([&](const std::string& run) {
      Rename(Level(run, c.Moved), run + "moved");
      if (c.Locked)
        chmod(Level(run, 3).c_str(), 0);
      else
        Rename(Level(run, 3), Level(run, 2) + "/renamed");
    });
    EXPECT_EQ(WithRunsAsN(walked), Expected(c.Line)) << "d" << c.Moved << " moved";
  }
}

TEST_F(MovedWhileBelow, ALevelIsFoundAgainWithFewDescriptorsLeft) {
  // d4 leaves as above; from the first climb through ".." on, one descriptor is left free. Going
  // down by names from the start takes two at a time: the walk closes what it no longer needs.
  auto result = testsupport::RunInChild([&] {
    testsupport::LowerOpenFileLimit(256);
    const std::string run = Build("1");
    const int spare = open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::vector<int> taken;
    bool moved = false;
    platform::SetOpenObserver([&](std::string_view name) {
      if (name == "leaf" && !moved) {
        Rename(Level(run, 4), run + "moved");
        moved = true;
      } else if (name == ".." && taken.empty()) {
        for (int fd; (fd = dup(spare)) >= 0;) taken.push_back(fd);
        if (!taken.empty()) {
          close(taken.back());
          taken.pop_back();
        }
      }
    });
    const std::string walked = Account(run + "top/", 1);
    platform::SetOpenObserver({});
    for (int fd : taken) close(fd);
    return walked + (taken.empty() ? " (no climb through \"..\")" : "");
  });
  EXPECT_EQ(result.value_or("failed"), "100 100 101 | 0 0");
}

// Makes a directory in `dir` that its listing gives after `first`; its path.
std::string MakeDirListedAfter(const std::string& dir, const std::string& first) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "side" + std::to_string(attempt);
    if (mkdir((dir + "/" + name).c_str(), 0755) != 0) break;
    bool firstSeen = false, after = false;
    if (DIR* listing = opendir(dir.c_str())) {
      while (dirent* entry = readdir(listing)) {
        firstSeen = firstSeen || entry->d_name == first;
        after = after || (firstSeen && entry->d_name == name);
      }
      closedir(listing);
    }
    if (after) return dir + "/" + name;
    rmdir((dir + "/" + name).c_str());
  }
  throw std::runtime_error("no name lists after " + first + " in " + dir);
}

ino_t InodeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Makes directories in `dir` until one gets the inode number `ino`; its path, or "".
std::string MakeDirWithInode(const std::string& dir, ino_t ino) {
  for (int attempt = 0; attempt < 2000; ++attempt) {
    const std::string path = dir + "/x" + std::to_string(attempt);
    if (mkdir(path.c_str(), 0755) != 0) break;
    if (InodeOf(path) == ino) return path;
  }
  return "";
}

TEST_F(MovedWhileBelow, AClosedLevelIsNotTakenForADirectoryThatGotItsInodeNumber) {
  // While the walk is below d11 (d10 long closed, with "side" still to walk), d11 moves out, d10
  // is deleted, another directory gets d10's inode number, and d11 moves into it. Climbing
  // out of d11, its ".." now has the device and inode d10 had, but is another directory: the
  // walk must not walk on in it (its "side" holds 15 MB that the tree never held).
  for (bool withHandles : {true, false}) {
    auto result = testsupport::RunInChild([&]() -> std::string {
      if (!withHandles && !testsupport::HideFileHandles()) return "cannot hide file handles";
      const std::string run = Build(withHandles ? "handles" : "names");
      const std::string d10 = Level(run, 10);
      const std::string side = MakeDirListedAfter(d10, "d11");
      const ino_t ino = InodeOf(d10);
      bool reused = false;
      AtFirstOpening swap({"leaf"}, [&](std::string_view) {
        Rename(Level(run, 11), run + "moved");
        rmdir(side.c_str());
        unlink((d10 + "/f").c_str());
        rmdir(d10.c_str());
        // In d10's own parent, where a file system most likely gives its number out again.
        const std::string impostor = MakeDirWithInode(Level(run, 9), ino);
        if (impostor.empty()) return;
        reused = true;
        tree_.Sparse(impostor.substr(tree_.Path().size()) + side.substr(d10.size()) + "/big",
                     15 << 20);
        Rename(run + "moved", impostor + "/d11");
      });
      // One thread: with more, another takes "side" while d10 is still open.
      const std::string walked = Account(run + "top/", 1);
      return reused ? walked : "no inode number used again";
    });
    ASSERT_TRUE(result.has_value());
    if (*result == "no inode number used again")
      GTEST_SKIP() << "this file system gives no inode number out again at once";
    // Everything but "side" was counted before; d10 is gone, and with it what was left of it.
    EXPECT_EQ(*result, "100 100 101 | 0 1") << (withHandles ? "with" : "without") << " handles";
  }
}

}  // namespace
