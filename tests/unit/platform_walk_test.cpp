#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/DirEntries.h"
#include "platform/DirSearch.h"
#include "platform/TreeWalk.h"
#include "support/ChildProcess.h"
#include "support/FailingAllocation.h"
#include "support/TempTree.h"
#include "support/TotalsText.h"
#include "unit/platform_walk_helpers.h"

namespace {

using platform::WalkFigures;
using platform::WalkTree;
using testsupport::LowerOpenFileLimit;
using testsupport::TempTree;
using walktest::BuildChain;
using walktest::Expected;
using walktest::kThreadCounts;
using walktest::SideBranches;
using walktest::Walk;
using walktest::WriteFileAt;

// lstat looks at the link itself, whose size is the length of its target's text.
std::int64_t LinkSize(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) throw std::runtime_error("lstat " + path);
  return st.st_size;
}

// Walks in a thread whose stack is far too small for one frame per level: 32 KiB for the chain of
// 3000 levels below leaves less than the 16 bytes of the smallest frame a call makes.
std::string WalkOnSmallStack(const std::string& path) {
  struct Job {
    std::string Path;
    std::string Totals;
  } job{path, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 32 * 1024);
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        auto* j = static_cast<Job*>(data);
        j->Totals = Walk(j->Path);
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0) throw std::runtime_error("pthread_create");
  pthread_join(thread, nullptr);
  return job.Totals;
}

TEST(TreeWalk, EmptyDirectoryAddsNothing) {
  TempTree tree;
  // The directory a walk starts from is not counted itself.
  EXPECT_EQ(Walk(tree.Path()), "0 0 0");
}

TEST(TreeWalk, TwoFilesAndAnEmptySubdirectory) {
  TempTree tree;
  tree.File("ten", 10);
  tree.File("twenty", 20);
  tree.Dir("empty");
  EXPECT_EQ(Walk(tree.Path()), "30 2 1");
}

TEST(TreeWalk, NestedDirectoriesEachCount) {
  TempTree tree;
  tree.Dir("a");
  tree.Dir("a/b");
  tree.Dir("a/b/c");
  EXPECT_EQ(Walk(tree.Path()), "0 0 3");
  // Starting at "a/", only b and c are counted.
  EXPECT_EQ(Walk(tree / "a/"), "0 0 2");
}

TEST(TreeWalk, FileOfFiveGibibytesCountsWhole) {
  TempTree tree;
  // 5 GiB and, below, 4 GiB plus one byte. Cut to 32 bits they would count as 1073741824 and 1.
  // The files are sparse and take almost no disk space.
  tree.Sparse("big", 5368709120LL);
  tree.Dir("sub");
  tree.Sparse("sub/big2", 4294967297LL);
  EXPECT_EQ(Walk(tree.Path()), "9663676417 2 1");
}

TEST(TreeWalk, HiddenEntriesCount) {
  TempTree tree;
  tree.File(".hidden", 7);
  tree.Dir(".config");
  tree.File(".config/.x", 3);
  // Only "." and ".." themselves are to be left out; a longer name that begins with two dots is an
  // ordinary entry.
  tree.Dir(".config/..dots");
  EXPECT_EQ(Walk(tree.Path()), "10 2 2");
}

TEST(TreeWalk, UnreadableSubdirectoryCountsAsOneDirectoryAndNothingElse) {
  TempTree tree;
  tree.File("readable", 5);
  tree.Dir("locked");
  tree.File("locked/inside", 100);
  tree.Dir("locked/deeper");
  tree.File("locked/deeper/more", 1000);
  // Done after the directory is filled, since nothing could be created in it afterwards without
  // root's rights.
  tree.Chmod("locked", 0);
  tree.Dir("open");
  tree.File("open/x", 2);
  // Root may read a directory of mode 0, so the walk runs as an unprivileged user.
  auto result = testsupport::RunAsNobody([&] {
    // Proves the child cannot read it, so the case is the one meant.
    if (access(tree.operator/("locked").c_str(), R_OK) == 0) return std::string("readable");
    return Walk(tree.Path());
  });
  ASSERT_TRUE(result.has_value());
  // 5 + 2 bytes in two files, and the directories "locked" and "open"; nothing inside "locked"
  // shows.
  EXPECT_EQ(*result, "7 2 2");
}

TEST(TreeWalk, WalkingTwiceWithoutResetDoublesTheIncrease) {
  TempTree tree;
  tree.File("a", 10);
  tree.Dir("d");
  tree.File("d/b", 20);
  WalkFigures totals{.Bytes = 1000, .Files = 7, .Dirs = 3};
  WalkTree(tree.Path(), totals);
  WalkTree(tree.Path(), totals);
  EXPECT_EQ(testsupport::Text(totals), "1060 11 5");
}

TEST(TreeWalk, VanishedOrNonDirectoryStartLeavesTotalsUnchanged) {
  TempTree tree;
  tree.File("file", 10);
  for (const std::string& start : {tree / "gone/", tree / "file/", tree / "file", std::string()}) {
    WalkFigures totals{.Bytes = 5, .Files = 6, .Dirs = 7};
    WalkTree(start, totals);
    EXPECT_EQ(testsupport::Text(totals), "5 6 7") << start;
  }
}

TEST(TreeWalk, LinksAreFilesOfTheirOwnSizeAndNeverEntered) {
  TempTree tree;
  tree.File("f", 10);
  tree.Dir("d");
  tree.File("d/inside", 20);
  tree.Link("to-file", "f");
  tree.Link("to-dir", "d");
  tree.Link("to-dot", ".");
  tree.Link("to-nowhere", "missing/target/name");
  tree.Link("d/to-parent", "..");
  tree.Link("d/to-absolute", tree.Path());
  std::int64_t linkBytes = 0;
  for (const char* link :
       {"to-file", "to-dir", "to-dot", "to-nowhere", "d/to-parent", "d/to-absolute"})
    linkBytes += LinkSize(tree / link);
  // The lengths of the targets "f", "d", ".", "missing/target/name", ".." and the tree's own path.
  EXPECT_EQ(linkBytes, 1 + 1 + 1 + 19 + 2 + static_cast<std::int64_t>(tree.Path().size()));
  // 30 bytes come from the two real files; with the six links that makes 8 files. Following
  // "to-dot" or "d/to-parent" would lead back into the tree.
  EXPECT_EQ(Walk(tree.Path()), std::to_string(30 + linkBytes) + " 8 1");
}

TEST(TreeWalk, FifosAndSocketsAreFilesOfSizeZero) {
  TempTree tree;
  tree.Fifo("fifo");
  tree.Socket("socket");
  tree.Dir("d");
  tree.Fifo("d/fifo2");
  tree.File("d/one", 1);
  // Three special files and one of a single byte. Opening a FIFO to read can block until a writer
  // comes, so a walk that opened these might hang.
  EXPECT_EQ(Walk(tree.Path()), "1 4 1");
}

TEST(TreeWalk, NamesWithBlanksNewlinesAndBytesThatAreNotUtf8) {
  TempTree tree;
  tree.File("with blank", 1);
  tree.File("new\nline", 2);
  tree.File("\xff\xfe", 3);
  // \xc3 starts a two-byte sequence that \x28 does not complete. Such names have to reach the
  // system byte for byte, or the directory could not be entered.
  tree.Dir("dir \xc3\x28 \n");
  tree.File("dir \xc3\x28 \n/\x80", 4);
  tree.Dir("dir \xc3\x28 \n/ ");
  tree.File("dir \xc3\x28 \n/ /\t", 5);
  tree.File("-", 6);
  EXPECT_EQ(Walk(tree.Path()), "21 6 2");
  EXPECT_EQ(Walk(tree / "dir \xc3\x28 \n/"), "9 2 1");
}

TEST(TreeWalk, ManyEntriesInOneDirectory) {
  // More than one listing buffer (32 KiB) of files and of subdirectory names: some 80 KiB of the
  // first and 40 KiB of the second.
  TempTree tree;
  Expected expected;
  int fd = open(tree.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < 1500; ++i) {
    std::string name = "file-with-a-longish-name-" + std::to_string(i);
    WriteFileAt(fd, name.c_str(), i % 5, expected);
  }
  for (int i = 0; i < 600; ++i) {
    std::string name = "subdirectory-with-a-longish-name-" + std::to_string(i);
    ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
    ++expected.Dirs;
    if (i % 3 == 0) {
      int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(sub, 0);
      WriteFileAt(sub, "x", 7, expected);
      close(sub);
    }
  }
  close(fd);
  EXPECT_EQ(Walk(tree.Path()), expected.Text());
}

TEST(TreeWalk, ChainPastThePathLimit) {
  TempTree tree;
  auto result = testsupport::RunOnScratchFileSystem(tree, [&] {
    const std::string name = "abcdefgh";
    // Each level adds 9 bytes, so the deepest path has over 9900, well past PATH_MAX.
    Expected expected = BuildChain(tree.Path(), 1100, name, [](int fd, int level, Expected& e) {
      if (level == 550 || level == 1100) WriteFileAt(fd, "file", level, e);
    });
    // The start itself may lie past the limit too.
    std::string deep = tree.Path();
    for (int level = 1; level <= 1000; ++level) deep += name + "/";
    // Makes sure that the second start is longer than the limit, whatever the length of the
    // temporary path.
    if (deep.size() <= PATH_MAX) return std::string("path too short");
    return expected.Text() + "|" + Walk(tree.Path()) + "|" + Walk(deep);
  });
  ASSERT_TRUE(result.has_value());
  // From the top, 550 + 1100 bytes in two files. From level 1000 there remain the 100 directories
  // below it and the file at level 1100.
  EXPECT_EQ(*result, "1650 2 1100|1650 2 1100|1100 1 100");
}

TEST(TreeWalk, ChainPastTheOpenFileLimitAndAnyStack) {
  TempTree tree;
  auto result = testsupport::RunOnScratchFileSystem(tree, [&] {
    Expected expected = BuildChain(tree.Path(), 3000, "d", SideBranches);
    LowerOpenFileLimit(256);
    return expected.Text() + "|" + WalkOnSmallStack(tree.Path());
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "1834 330 3030|1834 330 3030");
}

TEST(TreeWalk, DeepTreeUnderAVeryLowOpenFileLimit) {
  // So few descriptors that opening a subdirectory fails for want of one; the walk makes room.
  TempTree tree;
  auto result = testsupport::RunOnScratchFileSystem(tree, [&] {
    Expected expected = BuildChain(tree.Path(), 400, "d", SideBranches);
    // Counted from what the child already has open, so that about eight remain however many it
    // inherited.
    LowerOpenFileLimit(static_cast<rlim_t>(testsupport::OpenDescriptorCount() + 8));
    return expected.Text() + "|" + Walk(tree.Path());
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "248 44 404|248 44 404");
}

TEST(TreeWalk, LeavesNoDescriptorOpen) {
  TempTree tree;
  BuildChain(tree.Path(), 300, "d", SideBranches);
  tree.Dir("locked", 0);
  for (int i = 0; i < 50; ++i) tree.Dir("wide" + std::to_string(i));
  int before = testsupport::OpenDescriptorCount();
  for (unsigned threads : kThreadCounts) {
    WalkFigures totals;
    platform::WalkOptions options;
    options.Threads = threads;
    WalkTree(tree.Path(), totals, options);
    WalkTree(tree / "missing/", totals, options);
    EXPECT_EQ(testsupport::OpenDescriptorCount(), before) << threads << " threads";
  }
}

// The system call a child does without, so that the walk has to manage by other means.
enum class Hidden { Nothing, Openat2, Statx };

const char* NameOf(Hidden hidden) {
  switch (hidden) {
    case Hidden::Openat2:
      return "without openat2";
    case Hidden::Statx:
      return "without statx";
    default:
      return "with every system call";
  }
}

bool Hide(Hidden hidden) {
  if (hidden == Hidden::Openat2) return testsupport::HideOpenat2();
  if (hidden == Hidden::Statx) return testsupport::HideStatx();
  return true;
}

// In a child with mounts of its own: a file system mounted on "mnt", a closed one (mode 0700) on
// "closed", and "plain" bound again on "bound" (a second mount of the same file system). Without
// statx only a device number tells a mount apart, and that of a bind mount is the same: there
// "bound" stays an ordinary empty directory.
std::string WalkWithMounts(const TempTree& tree, Hidden hidden) {
  // The private namespace comes first, and the chain stops if it fails, so that no mount is made
  // where other processes would see it.
  if (!testsupport::EnterPrivateMountNamespace() ||
      mount("varnelo-test", (tree / "mnt").c_str(), "tmpfs", 0, nullptr) != 0 ||
      mount("varnelo-test", (tree / "closed").c_str(), "tmpfs", 0, "mode=0700") != 0 ||
      (hidden != Hidden::Statx &&
       mount((tree / "plain").c_str(), (tree / "bound").c_str(), nullptr, MS_BIND, nullptr) != 0))
    return "no mounts";
  // Created after the mount; made before it, the file would lie hidden underneath.
  int fd = open((tree / "mnt/on-tmpfs").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 || ftruncate(fd, 1000) != 0) return "cannot write";
  close(fd);
  if (mkdir((tree / "mnt/sub").c_str(), 0755) != 0) return "cannot mkdir";
  if (!Hide(hidden)) return "cannot hide a system call";
  // The second walk starts on the mounted file system itself and has to count what is there: being
  // a mount point rules out an entry met on the way, not the start.
  std::string result = Walk(tree.Path()) + "|" + Walk(tree / "mnt/");
  if (geteuid() == 0) {
    // A mount point that cannot be read is still no directory of this file system.
    if (!testsupport::BecomeNobody()) return "cannot become nobody";
    // Comes last, because the mounts above need the rights given up here. "closed" has mode 0700,
    // so this walk cannot look inside it.
    result += "|" + Walk(tree.Path());
  }
  return result;
}

TEST(TreeWalk, OtherMountsAreNeitherEnteredNorCounted) {
  TempTree tree;
  tree.File("here", 3);
  tree.Dir("mnt");
  tree.Dir("closed");
  tree.Dir("plain");
  tree.File("plain/x", 4);
  tree.Dir("bound");
  for (Hidden hidden : {Hidden::Nothing, Hidden::Openat2, Hidden::Statx}) {
    // 3 + 4 bytes in "here" and "plain/x", and the directory "plain". Without statx "bound" is
    // counted too, which makes two.
    const std::string top = hidden == Hidden::Statx ? "7 2 2" : "7 2 1";
    const std::string expected = top + "|1000 1 1" + (geteuid() == 0 ? "|" + top : "");
    // Each round has a child of its own, so its mounts and hidden call do not reach the next.
    auto result = testsupport::RunInChild([&] { return WalkWithMounts(tree, hidden); });
    ASSERT_TRUE(result.has_value());
    if (*result == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
    EXPECT_EQ(*result, expected) << NameOf(hidden);
  }
}

TEST(TreeWalk, ADirectoryBoundInsideItselfIsCountedOnce) {
  TempTree tree;
  tree.Dir("a");
  tree.File("a/ten", 10);
  tree.Dir("a/b");
  // Statx is not among them: without it a bind mount has the same device number as its
  // surroundings and cannot be told apart.
  for (Hidden hidden : {Hidden::Nothing, Hidden::Openat2}) {
    auto result = testsupport::RunInChild([&]() -> std::string {
      if (!testsupport::EnterPrivateMountNamespace() ||
          mount((tree / "a").c_str(), (tree / "a/b").c_str(), nullptr, MS_BIND, nullptr) != 0)
        return "no mounts";
      if (!Hide(hidden)) return "cannot hide a system call";
      return Walk(tree.Path()) + "|" + Walk(tree / "a/");
    });
    ASSERT_TRUE(result.has_value());
    if (*result == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
    // Entering a/b would meet "ten" a second time and give 20 bytes. From the top "a" is the one
    // directory; from "a/" there is none.
    EXPECT_EQ(*result, "10 1 1|10 1 0") << NameOf(hidden);
  }
}

// A mount point may be an automount trigger or a share that does not answer: neither the walk
// nor the listing opens it, even to look at it.
TEST(TreeWalk, AMountPointIsNeverOpenedByTheWalkOrTheListing) {
  TempTree tree;
  tree.Dir("sub");
  tree.Dir("sub/mount-point");
  tree.Dir("sub/inner");
  tree.File("sub/inner/f", 1);
  auto result = testsupport::RunInChild([&]() -> std::string {
    if (!testsupport::EnterPrivateMountNamespace() ||
        mount("varnelo-test", (tree / "sub/mount-point").c_str(), "tmpfs", 0, nullptr) != 0)
      return "no mounts";
    std::vector<std::string> opened;
    platform::SetOpenObserver([&](std::string_view name) { opened.emplace_back(name); });
    // Both the walk and the listing below run while the observer is set, so the openings of both
    // are recorded.
    std::string totals = Walk(tree.Path());
    platform::DirSearch search;
    platform::DirEntry entry;
    std::string listed;
    if (search.Open(tree / "sub/"))
      while (search.Next(entry)) listed += " " + std::string(entry.Name);
    // The observer refers to the local vector and must be gone before that is.
    platform::SetOpenObserver({});
    std::string names;
    for (const std::string& name : opened) names += " [" + name + "]";
    return totals + " |" + listed + " |" + names;
  });
  ASSERT_TRUE(result.has_value());
  if (*result == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
  // One byte in one file, and the directories "sub" and "inner"; the mount point is not counted.
  EXPECT_THAT(*result, ::testing::StartsWith("1 1 2 |"));
  EXPECT_THAT(*result, ::testing::HasSubstr("[inner]"));  // the observer sees the walk's openings
  EXPECT_THAT(*result, ::testing::HasSubstr("[" + tree / "sub/" + "]"));
  // Searches the whole text, so the mount point may not appear among the listed names either.
  EXPECT_THAT(*result, ::testing::Not(::testing::HasSubstr("mount-point")));
}

// A filter may refuse statx or openat2 for one file alone: that is an error of that entry, and
// the calls stay in use for every other, so that a second mount of the same file system (which
// only they tell apart) is still not entered.
TEST(TreeWalk, ACallRefusedForOneEntryStaysInUseForTheOthers) {
  TempTree tree;
  tree.Dir("plain");
  tree.File("plain/x", 4);
  tree.Dir("bound");
  // A directory that is there, so that only the refusal keeps it from being opened: an openat2
  // given up for the whole process would fall back to a plain open, and that would open it.
  tree.Dir("refused/anything");
  auto result = testsupport::RunInChild([&]() -> std::string {
    if (!testsupport::EnterPrivateMountNamespace() ||
        mount((tree / "plain").c_str(), (tree / "bound").c_str(), nullptr, MS_BIND, nullptr) != 0)
      return "no mounts";
    constexpr int kRefused = 777;  // no descriptor of the walk's own gets this number
    const int fd = open((tree / "refused").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || dup2(fd, kRefused) != kRefused) return "cannot open";
    close(fd);
    if (!testsupport::FailCallsOnDescriptor({SYS_statx, SYS_openat2}, kRefused, EPERM))
      return "cannot filter";
    platform::MountScope scope;
    platform::EntryFacts facts;
    int error = 0;
    scope.Classify(kRefused, "anything", DT_UNKNOWN, facts, &error);
    const bool opened = scope.OpenSubdirectory(kRefused, "anything") >= 0;
    return std::string(std::strerror(error)) + (opened ? " opened" : " refused") + "|" +
           Walk(tree.Path());
  });
  ASSERT_TRUE(result.has_value());
  if (*result == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
  EXPECT_EQ(*result, std::string(std::strerror(EPERM)) + " refused|4 1 3");
}

// Whatever exception passes through the walk (here: no memory while a directory is listed),
// every descriptor it opened is closed.
TEST(TreeWalk, AnExceptionWhileListingLeavesNoDescriptorOpen) {
  TempTree tree;
  tree.File("f", 1);
  for (int i = 0; i < 300; ++i)
    tree.Dir("a/listed/subdirectory-with-a-longish-name-" + std::to_string(i));
  const int before = testsupport::OpenDescriptorCount();
  for (unsigned threads : kThreadCounts) {
    // Opening "listed" is the last step before its listing, whose names need room.
    platform::SetOpenObserver([](std::string_view name) {
      if (name == "listed") testsupport::FailNextAllocation();
    });
    WalkFigures totals;
    platform::WalkOptions options;
    options.Threads = threads;
    EXPECT_THROW(WalkTree(tree.Path(), totals, options), std::bad_alloc) << threads << " threads";
    platform::SetOpenObserver({});
    testsupport::AllocateNormally();
    EXPECT_EQ(testsupport::OpenDescriptorCount(), before) << threads << " threads";
  }
}

}  // namespace
