// Both sizes a walk counts, the listed one and the one on disk, with files of several hard links
// counted once or at every name: each figure of the totals, of the start's own part and of each
// subdirectory's, beside du's (on disk) and beside a count of what the test built (listed), on
// one thread and on many, split at the start or not.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TreeWalk.h"
#include "platform/TreeWalkLinks.h"
#include "support/ChildProcess.h"
#include "support/TempTree.h"
#include "unit/platform_walk_helpers.h"

namespace {

using platform::LinkRule;
using platform::WalkFigures;
using testsupport::TempTree;

// Every figure of a walk, those that tell what it left out too.
std::string Text(const WalkFigures& figures) {
  return std::to_string(figures.Bytes) + " listed, " + std::to_string(figures.DiskBytes) +
         " on disk, " + std::to_string(figures.Files) + " files, " + std::to_string(figures.Dirs) +
         " dirs | " + std::to_string(figures.Unreadable) + " " + std::to_string(figures.Vanished);
}

// What a test tree holds, written down as it is built: every name with the file it names
// (several names may name one file), so that the listed figures of any directory are counted
// here, without a walk.
class Built {
 public:
  explicit Built(const TempTree& tree) : tree_(tree) {}

  void Dir(const std::string& path) {
    tree_.Dir(path);
    NoteDirectories(path + "/");
  }
  // A file of `size` bytes written.
  void File(const std::string& path, std::int64_t size) {
    tree_.File(path, size);
    AddFile(path, size);
  }
  // A file of `size` bytes of which only `written` bytes at `at` are written: the rest is a hole.
  void Sparse(const std::string& path, std::int64_t size, std::int64_t at, std::int64_t written) {
    tree_.Sparse(path, size);
    const int fd = open((tree_ / path).c_str(), O_WRONLY | O_CLOEXEC);
    const std::string data(static_cast<std::size_t>(written), 'd');
    const bool ok =
        fd >= 0 && pwrite(fd, data.data(), data.size(), at) == static_cast<ssize_t>(data.size());
    if (fd >= 0) close(fd);
    if (!ok) throw std::runtime_error("pwrite " + path);
    AddFile(path, size);
  }
  void HardLink(const std::string& path, const std::string& existing) {
    tree_.HardLink(path, existing);
    NoteDirectories(path);
    for (const Name& name : names_) {
      if (name.Path == existing) {
        names_.push_back({path, name.File});
        return;
      }
    }
    throw std::logic_error("no such name " + existing);
  }
  void Symlink(const std::string& path, const std::string& target) {
    tree_.Link(path, target);
    AddFile(path, static_cast<std::int64_t>(target.size()));  // a link's size: its target's length
  }
  void Fifo(const std::string& path) {
    tree_.Fifo(path);
    AddFile(path, 0);
  }

  // The listed figures below the directory `dir` (relative, ending in '/'): of its whole tree, or
  // (`ownOnly`) of its own files, with its immediate subdirectories as its directories.
  WalkFigures Listed(const std::string& dir, LinkRule links, bool ownOnly) const {
    WalkFigures figures;
    std::set<int> counted;
    for (const Name& name : names_) {
      if (name.Path.size() <= dir.size() || name.Path.compare(0, dir.size(), dir) != 0) continue;
      const std::string rest = name.Path.substr(dir.size());
      if (ownOnly && rest.find('/') != std::string::npos) continue;
      if (name.File == kDirectory) {
        ++figures.Dirs;
        continue;
      }
      ++figures.Files;
      if (links == LinkRule::EveryLink || counted.insert(name.File).second)
        figures.Bytes += sizes_[static_cast<std::size_t>(name.File)];
    }
    return figures;
  }
  // The immediate subdirectories of `dir`, in name order.
  std::vector<std::string> Subdirs(const std::string& dir) const {
    std::vector<std::string> subdirs;
    for (const Name& name : names_) {
      if (name.File != kDirectory || name.Path.compare(0, dir.size(), dir) != 0) continue;
      const std::string rest = name.Path.substr(dir.size());
      if (!rest.empty() && rest.find('/') == std::string::npos) subdirs.push_back(rest);
    }
    std::sort(subdirs.begin(), subdirs.end());
    return subdirs;
  }

 private:
  static constexpr int kDirectory = -1;
  struct Name {
    std::string Path;
    int File;  // which of sizes_, or kDirectory
  };
  void AddFile(const std::string& path, std::int64_t size) {
    NoteDirectories(path);
    names_.push_back({path, static_cast<int>(sizes_.size())});
    sizes_.push_back(size);
  }
  // The directories on the way to `path` (the tree makes them as needed), each once.
  void NoteDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      const std::string dir = path.substr(0, slash);
      if (std::none_of(names_.begin(), names_.end(),
                       [&dir](const Name& name) { return name.Path == dir; }))
        names_.push_back({dir, kDirectory});
    }
  }

  const TempTree& tree_;
  std::vector<Name> names_;
  std::vector<std::int64_t> sizes_;
};

// What du gives as the size on disk of `path`, each file of several links once or (`links`
// every link) at each name; with `excluded`, leaving out the entries of those names.
std::int64_t DuDiskBytes(const std::string& path, LinkRule links,
                         const std::vector<std::string>& excluded = {}) {
  std::vector<std::string> command{"du", "-s", "-B1", "-x"};
  if (links == LinkRule::EveryLink) command.push_back("-l");
  for (const std::string& name : excluded) command.push_back("--exclude=" + name);
  command.push_back(path);
  const auto result = testsupport::RunCommand(command);
  if (!result || result->Status != 0) throw std::runtime_error("du " + path + " failed");
  return std::stoll(result->Out);
}

// The walk's totals and, split, its parts ("own" and each subdirectory, in name order), as text.
std::string Walked(const std::string& start, LinkRule links, unsigned threads, bool split) {
  WalkFigures totals;
  platform::WalkBreakdown breakdown;
  platform::WalkProgress progress;
  platform::WalkOptions options;
  options.Threads = threads;
  options.Links = links;
  options.Progress = &progress;
  options.Breakdown = split ? &breakdown : nullptr;
  platform::WalkTree(start, totals, options);
  std::string text = "total: " + Text(totals);
  if (!(progress.Snapshot() == totals)) text += " (running: " + Text(progress.Snapshot()) + ")";
  if (!split) return text;
  text += "\nown: " + Text(breakdown.Own);
  std::map<std::string, WalkFigures> subdirs;
  for (const platform::SubtreeTotals& subdir : breakdown.Subdirs)
    subdirs.emplace(subdir.Name, subdir.Totals);
  for (const auto& [name, figures] : subdirs) text += "\n" + name + ": " + Text(figures);
  return text;
}

// The same from what was built and what du says.
std::string Expected(const TempTree& tree, const Built& built, LinkRule links, bool split) {
  const auto part = [&](const std::string& dir, bool ownOnly, std::int64_t diskBytes) {
    WalkFigures figures = built.Listed(dir, links, ownOnly);
    figures.DiskBytes = diskBytes;
    return Text(figures);
  };
  const std::vector<std::string> subdirs = built.Subdirs("target/");
  std::string text = "total: " + part("target/", false, DuDiskBytes(tree / "target", links));
  if (!split) return text;
  text += "\nown: " + part("target/", true, DuDiskBytes(tree / "target", links, subdirs));
  for (const std::string& subdir : subdirs) {
    const std::string dir = "target/" + subdir;
    text += "\n" + subdir + ": " + part(dir + "/", false, DuDiskBytes(tree / dir, links));
  }
  return text;
}

struct Case {
  const char* Name;
  std::function<void(Built&)> Build;  // below "target/", which is walked, and "outside/"
};

const Case kCases[] = {
    {"LinksWithinOneDirectory",
     [](Built& b) {
       b.File("target/f", 10000);
       b.HardLink("target/f-again", "target/f");
       b.File("target/sub/g", 3000);
       b.HardLink("target/sub/g2", "target/sub/g");
       b.HardLink("target/sub/g3", "target/sub/g");
       b.File("target/sub/plain", 5);
     }},
    {"LinksAcrossTwoSubdirectories",
     [](Built& b) {
       b.File("target/a/f", 50000);
       b.HardLink("target/b/f", "target/a/f");
       b.HardLink("target/b/deeper/f", "target/a/f");
       b.File("target/a/only-a", 100);
       b.File("target/b/only-b", 7000);
       b.File("target/own", 1);
     }},
    {"LinksFromTheStartAndASubdirectory",
     [](Built& b) {
       b.File("target/own", 9000);
       b.HardLink("target/sub/same", "target/own");
       b.Dir("target/empty");
     }},
    {"LinkToAFileOutsideTheTarget",
     [](Built& b) {
       b.File("outside/big", 20000);
       b.HardLink("target/in", "outside/big");
       b.HardLink("target/sub/also", "outside/big");
       b.File("outside/other", 4000);
       b.HardLink("target/sub/other", "outside/other");
     }},
    {"SparseFile",
     [](Built& b) {
       b.Sparse("target/image", std::int64_t{1} << 30, std::int64_t{1} << 29, 10000);
       b.Sparse("target/sub/hole", 100000, 0, 0);
       b.HardLink("target/sub/image", "target/image");
     }},
    {"ManyTinyFilesLinkedFromASecondSubdirectory",
     [](Built& b) {
       for (int d = 0; d < 20; ++d) {
         for (int f = 0; f < 50; ++f) {
           const std::string name = "d" + std::to_string(d) + "/t" + std::to_string(f);
           b.File("target/first/" + name, 1 + f % 5);
           if (f % 2 == 0) b.HardLink("target/second/" + name, "target/first/" + name);
         }
       }
     }},
    {"EmptyFiles",
     [](Built& b) {
       b.File("target/empty", 0);
       b.HardLink("target/sub/empty", "target/empty");
       b.File("target/sub/nothing", 0);
     }},
    {"SymbolicLinks",
     [](Built& b) {
       b.File("target/file", 100);
       b.Symlink("target/to-file", "file");
       b.Symlink("target/sub/to-nowhere", std::string(200, 'n'));
       b.HardLink("target/sub/to-nowhere-again", "target/sub/to-nowhere");  // the link itself
     }},
    {"Fifos",
     [](Built& b) {
       b.Fifo("target/fifo");
       b.HardLink("target/sub/fifo", "target/fifo");
       b.File("target/sub/file", 1);
     }},
};

void PrintTo(const Case& tested, std::ostream* out) {
  *out << tested.Name;
}

class WalkSizes : public ::testing::TestWithParam<Case> {};

// Every walk that a tree is checked with: each rule, split at the start or not, with each number
// of threads.
struct WalkKind {
  LinkRule Links;
  bool Split;
  unsigned Threads;
  std::string Name() const {
    return std::string(Links == LinkRule::Once ? "once, " : "every link, ") +
           (Split ? "split, " : "") + std::to_string(Threads) + " threads";
  }
};

std::vector<WalkKind> EveryWalk() {
  std::vector<WalkKind> kinds;
  for (LinkRule links : {LinkRule::Once, LinkRule::EveryLink})
    for (bool split : {false, true})
      for (unsigned threads : walktest::kThreadCounts) kinds.push_back({links, split, threads});
  return kinds;
}

// What each walk of the tree at `start` finds, under its name.
std::string WalkedEveryWay(const std::string& start) {
  std::string text;
  for (const WalkKind& kind : EveryWalk())
    text += kind.Name() + "\n" + Walked(start, kind.Links, kind.Threads, kind.Split) + "\n";
  return text;
}

// Each walk once with statx and once (in a child) where the system refuses it and the walk asks
// fstatat instead.
TEST_P(WalkSizes, EachFigureIsWhatDuAndTheBuiltTreeGive) {
  TempTree tree;
  tree.Dir("target");
  tree.Dir("outside");
  Built built(tree);
  GetParam().Build(built);
  const std::string start = tree / "target/";
  std::map<std::pair<LinkRule, bool>, std::string> figures;  // the same for any threads
  std::string expected;
  for (const WalkKind& kind : EveryWalk()) {
    std::string& wanted = figures[{kind.Links, kind.Split}];
    if (wanted.empty()) wanted = Expected(tree, built, kind.Links, kind.Split);
    expected += kind.Name() + "\n" + wanted + "\n";
  }
  EXPECT_EQ(WalkedEveryWay(start), expected);
  const auto withoutStatx = testsupport::RunInChild([&]() -> std::string {
    return testsupport::HideStatx() ? WalkedEveryWay(start) : "cannot hide statx";
  });
  ASSERT_TRUE(withoutStatx.has_value());
  EXPECT_EQ(*withoutStatx, expected) << "without statx";
}

INSTANTIATE_TEST_SUITE_P(Trees, WalkSizes, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& tested) {
                           return std::string(tested.param.Name);
                         });

// du counts a directory that it cannot read by its own blocks, says so and exits 1; the walk
// counts the same, in the subdirectory's own part, and counts it as unreadable there.
TEST(WalkSizes, AnUnreadableDirectoryAddsItsOwnBlocksAsDuDoes) {
  TempTree tree;
  tree.File("target/readable/f", 5000);
  for (int i = 0; i < 200; ++i) tree.File("target/locked/inside" + std::to_string(i), 100);
  tree.Chmod("target/locked", 0);
  const std::string start = tree / "target/";
  // du's exit status and figure for the target and for "locked", then for each walk: its total
  // on disk, its unreadable directories, and those of the part of "locked" and of the own part.
  auto result = testsupport::RunAsNobody([&]() -> std::string {
    if (access((tree / "target/locked").c_str(), R_OK) == 0) return "readable";
    std::string out;
    for (const char* path : {"target", "target/locked"}) {
      const auto du = testsupport::RunCommand({"du", "-s", "-B1", "-x", tree / path});
      if (!du) return "no du";
      out += std::to_string(du->Status) + " " + std::to_string(std::stoll(du->Out)) + " ";
    }
    for (unsigned threads : walktest::kThreadCounts) {
      WalkFigures totals;
      platform::WalkBreakdown breakdown;
      platform::WalkOptions options;
      options.Threads = threads;
      options.Breakdown = &breakdown;
      platform::WalkTree(start, totals, options);
      out += "\n" + std::to_string(totals.DiskBytes) + " " + std::to_string(totals.Unreadable);
      for (const platform::SubtreeTotals& subdir : breakdown.Subdirs) {
        if (subdir.Name == "locked")
          out += " " + std::to_string(subdir.Totals.DiskBytes) + " " +
                 std::to_string(subdir.Totals.Unreadable);
      }
      out += " " + std::to_string(breakdown.Own.Unreadable);
    }
    return out;
  });
  ASSERT_TRUE(result.has_value());
  ASSERT_NE(*result, "readable");
  std::istringstream du(result->substr(0, result->find('\n')));
  int totalStatus = 0, lockedStatus = 0;
  std::int64_t total = 0, locked = 0;
  du >> totalStatus >> total >> lockedStatus >> locked;
  EXPECT_EQ(totalStatus, 1);
  EXPECT_EQ(lockedStatus, 1);
  EXPECT_GT(locked, 0);
  std::string expected = result->substr(0, result->find('\n'));
  for (std::size_t i = 0; i < std::size(walktest::kThreadCounts); ++i)
    expected += "\n" + std::to_string(total) + " 1 " + std::to_string(locked) + " 1 0";
  EXPECT_EQ(*result, expected);
}

// The set of inodes that several threads fill at once: each key is first inserted exactly once,
// and every later insertion learns the bucket of that first one, however the threads interleave
// and however often the tables grow meanwhile.
TEST(InodeTable, EachKeyIsInsertedFirstOnceByWhicheverThreadComesFirst) {
  using platform::walk::InodeTable;
  constexpr unsigned kThreads = 8;
  constexpr std::uint64_t kKeys = 60000;
  for (InodeTable::Buckets kind :
       {InodeTable::Buckets::None, InodeTable::Buckets::Value, InodeTable::Buckets::Key}) {
    InodeTable table(kind);
    // Per thread and key: whether its insertion was the first, and the first bucket it learnt.
    std::vector<std::vector<char>> first(kThreads, std::vector<char>(kKeys));
    std::vector<std::vector<std::uint32_t>> learnt(kThreads, std::vector<std::uint32_t>(kKeys));
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        // Inodes in runs, as file systems hand them out, from a different place for each thread;
        // with Buckets::Key, two threads share each bucket.
        for (std::uint64_t i = 0; i < kKeys; ++i) {
          const std::uint64_t key = (i + t * 7919) % kKeys;
          const std::uint32_t bucket = kind == InodeTable::Buckets::Key ? t / 2 : t;
          first[t][key] = table.Insert(1000 + key, bucket, learnt[t][key]);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    const unsigned perKey = kind == InodeTable::Buckets::Key ? kThreads / 2 : 1;
    EXPECT_EQ(table.Size(), kKeys * perKey);
    std::uint64_t wrong = 0;
    for (std::uint64_t key = 0; key < kKeys; ++key) {
      unsigned firsts = 0;
      for (unsigned t = 0; t < kThreads; ++t) {
        if (first[t][key]) ++firsts;
        // The bucket learnt is the first insertion's: its own where it was first, or where the
        // bucket is part of the key, or where none is kept.
        const bool own = first[t][key] || kind != InodeTable::Buckets::Value;
        const std::uint32_t bucket = kind == InodeTable::Buckets::Key ? t / 2 : t;
        if (own && learnt[t][key] != bucket) ++wrong;
        if (!own && !first[learnt[t][key]][key]) ++wrong;
      }
      if (firsts != perKey) ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << static_cast<int>(kind);
  }
}

}  // namespace
