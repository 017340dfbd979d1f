/*
 * Checks directory listing against real trees built on disk: which entries come back, with what
 * kind and size, and how opening, reading on and closing behave on bad paths, on reuse and after
 * the end. The List helpers drain a search into a map from name to Seen, so that whole listings
 * are compared without regard to the order the file system gives. Tests that need mounts, a very
 * deep path or another user's rights run their body through a support helper and get its findings,
 * or a word on a failed setup, back as one string that the test then checks.
 */
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/DirSearch.h"
#include "support/ChildProcess.h"
#include "support/TempTree.h"

namespace {

using platform::DirEntry;
using platform::DirSearch;
using testsupport::TempTree;

// Times takes part in the comparison, so a name listed twice fails a test even when its kind and
// size are right.
struct Seen {
  bool IsDirectory;
  std::int64_t Size;
  int Times;
  bool operator==(const Seen&) const = default;
};

// gtest prints a failed comparison through this, for example "file size 3 seen 1x".
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << (seen.IsDirectory ? "dir" : "file") << " size " << seen.Size << " seen "
             << seen.Times << "x";
}

// Every entry of one listing by name; a name met twice shows in Times.
std::map<std::string, Seen> List(DirSearch& search) {
  // The map owns a copy of each name, because `entry` is filled again by the next call.
  std::map<std::string, Seen> entries;
  DirEntry entry;
  while (search.Next(entry)) {
    // A new name starts with a count of 0, since the increment at the end of the loop runs for new
    // and repeated names alike.
    auto [it, added] =
        entries.try_emplace(std::string(entry.Name), Seen{entry.IsDirectory, entry.Size, 0});
    // A repeat takes over the latest kind and size but carries the count on, so a second meeting
    // ends with Times at 2.
    if (!added) it->second = Seen{entry.IsDirectory, entry.Size, it->second.Times};
    ++it->second.Times;
  }
  return entries;
}

std::map<std::string, Seen> List(const std::string& path) {
  DirSearch search;
  // A failed Open becomes a listing with one impossible name, so the caller's comparison fails and
  // its message tells why.
  if (!search.Open(path)) return {{"<cannot open>", Seen{false, 0, 1}}};
  return List(search);
}

// The names of one listing in order of name, each directory's with a closing '/'.
std::string Names(const std::string& path) {
  std::string names;
  for (const auto& [name, seen] : List(path)) names += name + (seen.IsDirectory ? "/ " : " ");
  return names;
}

// lstat does not follow the link, so this is the length of the target text: 5 for a link to
// "three". A failure gives -1.
std::int64_t LinkSize(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// A link is listed as a file even when it points to a directory, and directories are expected with
// size 0, whatever stat would say of them. "dangling" has size 13 because "no/such/thing" has 13
// characters.
TEST(DirSearch, ListsEveryEntryOnceWithItsKindAndSize) {
  TempTree tree;
  tree.File("three", 3);
  tree.File(".hidden", 4);
  tree.Dir("sub");
  tree.Dir(".hidden-dir");
  // Lies one level down and is missing from the expected map: a listing does not descend.
  tree.File("sub/not-listed", 9);
  // Five times 2^30, too large for 32 bits; a size cut to 32 bits would come back as 1073741824.
  tree.Sparse("huge", 5368709120LL);
  tree.Link("to-file", "three");
  tree.Link("to-dir", "sub");
  tree.Link("dangling", "no/such/thing");
  tree.Fifo("fifo");
  tree.Socket("socket");
  std::map<std::string, Seen> expected = {
      {".", {true, 0, 1}},
      {"..", {true, 0, 1}},
      {"three", {false, 3, 1}},
      {".hidden", {false, 4, 1}},
      {"sub", {true, 0, 1}},
      {".hidden-dir", {true, 0, 1}},
      {"huge", {false, 5368709120LL, 1}},
      {"to-file", {false, LinkSize(tree / "to-file"), 1}},
      {"to-dir", {false, LinkSize(tree / "to-dir"), 1}},
      {"dangling", {false, 13, 1}},
      {"fifo", {false, 0, 1}},
      {"socket", {false, 0, 1}},
  };
  EXPECT_EQ(List(tree.Path()), expected);
}

TEST(DirSearch, EmptyDirectoryGivesOnlyTheDotEntries) {
  TempTree tree;
  std::map<std::string, Seen> expected = {{".", {true, 0, 1}}, {"..", {true, 0, 1}}};
  EXPECT_EQ(List(tree.Path()), expected);
}

TEST(DirSearch, NamesComeBackAsRawBytes) {
  TempTree tree;
  // A Linux file name may hold any byte but '/' and NUL. "\xff\xfe" and "\xc3\x28" are not valid
  // UTF-8, so decoding or replacing bytes on the way would lose them.
  const std::string names[] = {"with blank", "new\nline", "\xff\xfe", "caf\xc3\xa9",
                               "\xc3\x28",   " ",         "-rf",      "a\\b"};
  for (const std::string& name : names) tree.File(name, 1);
  tree.Dir("\x80\x81 dir");
  std::map<std::string, Seen> listed = List(tree.Path());
  // The 3 are ".", ".." and the directory made after the loop.
  EXPECT_EQ(listed.size(), std::size(names) + 3);
  for (const std::string& name : names) EXPECT_EQ(listed.count(name), 1u) << name;
  EXPECT_EQ(listed["\x80\x81 dir"], (Seen{true, 0, 1}));
}

TEST(DirSearch, ManyEntriesEachComeOnce) {
  // More entries than one listing buffer holds.
  TempTree tree;
  // Sizes run from 0 to 6 in turn, so a size given to a neighbouring entry is noticed.
  for (int i = 0; i < 3000; ++i)
    tree.File("a-rather-long-file-name-to-fill-the-buffer-" + std::to_string(i), i % 7);
  DirSearch search;
  ASSERT_TRUE(search.Open(tree.Path()));
  std::map<std::string, Seen> listed = List(search);
  DirEntry entry;
  EXPECT_FALSE(search.Next(entry));  // a listing that has ended gives nothing more
  // The 3000 files and the two dot entries. An entry lost or split between two buffer fills would
  // change this count or a Times below.
  ASSERT_EQ(listed.size(), 3002u);
  for (int i = 0; i < 3000; ++i) {
    std::string name = "a-rather-long-file-name-to-fill-the-buffer-" + std::to_string(i);
    EXPECT_EQ(listed[name], (Seen{false, i % 7, 1})) << name;
  }
}

TEST(DirSearch, CannotOpenWhatIsNotAReadableDirectory) {
  TempTree tree;
  tree.File("file", 5);
  // Mode 0 does not stop root, which is why this directory is tried as another user below.
  tree.Dir("locked", 0);
  DirSearch search;
  DirEntry entry;
  EXPECT_FALSE(search.Next(entry));  // nothing opened yet
  EXPECT_FALSE(search.Open(tree / "missing/"));
  EXPECT_FALSE(search.Next(entry));
  EXPECT_FALSE(search.Open(tree / "file"));
  EXPECT_FALSE(search.Open(tree / "file/"));
  EXPECT_FALSE(search.Open(""));
  // One string carries both answers: " listed" would follow if Next still gave an entry after the
  // refused Open.
  auto result = testsupport::RunAsNobody([&] {
    DirSearch locked;
    DirEntry e;
    return std::string(locked.Open(tree / "locked/") ? "opened" : "refused") +
           (locked.Next(e) ? " listed" : "");
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "refused");
}

TEST(DirSearch, ReopeningStartsAFreshListing) {
  TempTree tree;
  tree.Dir("a");
  tree.File("a/one", 1);
  tree.Dir("b");
  tree.File("b/two", 2);
  DirSearch search;
  ASSERT_TRUE(search.Open(tree / "a/"));
  DirEntry entry;
  ASSERT_TRUE(search.Next(entry));  // leave the listing half read
  // No Close comes between the two calls, so Open itself must drop the rest of "a"; "one" turning
  // up below would show that it did not.
  ASSERT_TRUE(search.Open(tree / "b/"));
  std::map<std::string, Seen> expected = {
      {".", {true, 0, 1}}, {"..", {true, 0, 1}}, {"two", {false, 2, 1}}};
  EXPECT_EQ(List(search), expected);
  search.Close();
  EXPECT_FALSE(search.Next(entry));
  search.Close();  // closing twice is harmless
}

TEST(DirSearch, OpensAPathLongerThanThePathLimit) {
  TempTree tree;
  auto result = testsupport::RunOnScratchFileSystem(tree, [&]() -> std::string {
    std::string deep = tree.Path();
    int fd = open(deep.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Each level adds 11 characters, so 600 levels add 6600, beyond the 4096 of PATH_MAX. The tree
    // is made relative to descriptors because the kernel refuses a path that long in one call.
    for (int level = 0; level < 600 && fd >= 0; ++level) {
      // A failure leaves -1 in `fd`, which ends the loop and comes out as "cannot build".
      int next = mkdirat(fd, "0123456789", 0755) == 0
                     ? openat(fd, "0123456789", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                     : -1;
      close(fd);
      fd = next;
      deep += "0123456789/";
    }
    int file = fd >= 0 ? openat(fd, "bottom", O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
    if (file < 0 || write(file, "12345", 5) != 5) return "cannot build";
    close(file);
    close(fd);
    // Without a path over the limit the test would pass and prove nothing.
    if (deep.size() <= PATH_MAX) return "path too short";
    // Repeated slashes and a missing closing slash do not matter.
    std::string untidy = tree.Path() + "/" + deep.substr(tree.Path().size());
    // Path() already ends in '/', so the line before doubled that slash; this one takes off the
    // closing slash.
    untidy.pop_back();
    std::string names;
    for (const std::string& path : {deep, untidy}) {
      for (const auto& [name, seen] : List(path))
        names += name + (seen.IsDirectory ? "/" : "") + std::to_string(seen.Size) + " ";
      names += "| ";
    }
    return names;
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "./0 ../0 bottom5 | ./0 ../0 bottom5 | ");
}

TEST(DirSearch, NoMountPointIsReturned) {
  TempTree tree;
  tree.Dir("mnt");
  tree.Dir("plain");
  tree.Dir("bound");  // "plain" again, a second mount of the same file system
  auto result = testsupport::RunInChild([&]() -> std::string {
    if (!testsupport::EnterPrivateMountNamespace() ||
        mount("varnelo-test", (tree / "mnt").c_str(), "tmpfs", 0, nullptr) != 0 ||
        mount((tree / "plain").c_str(), (tree / "bound").c_str(), nullptr, MS_BIND, nullptr) != 0)
      return "no mounts";
    std::string names = Names(tree.Path());
    // Listed by itself, the mounted directory shows its own entries, ".." included.
    for (const auto& [name, seen] : List(tree / "mnt/")) names += "| " + name;
    return names;
  });
  ASSERT_TRUE(result.has_value());
  if (*result == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
  // "bound" has the same device number as "plain", so comparing device numbers would find "mnt"
  // but let "bound" through.
  EXPECT_EQ(*result, "./ ../ plain/ | .| ..");
}

TEST(DirSearch, ADirectoryBoundInsideItselfDoesNotListItsMountPoint) {
  TempTree tree;
  tree.Dir("a");
  tree.File("a/ten", 10);
  tree.Dir("a/b");
  auto result = testsupport::RunInChild([&]() -> std::string {
    if (!testsupport::EnterPrivateMountNamespace() ||
        mount((tree / "a").c_str(), (tree / "a/b").c_str(), nullptr, MS_BIND, nullptr) != 0)
      return "no mounts";
    return Names(tree / "a/");
  });
  ASSERT_TRUE(result.has_value());
  if (*result == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
  // "b" is missing although the directory mounted there is "a" itself, on the same file system.
  EXPECT_EQ(*result, "./ ../ ten ");
}

}  // namespace
