// What a directory entry is, told from the listing's type or without it, and opening a
// subdirectory: the rule the listing and the walk share.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DirEntries.h"
#include "support/ChildProcess.h"
#include "support/TempTree.h"

namespace {

using platform::EntryKind;
using testsupport::TempTree;

// The kind, a file's listed size, and what else the stat told (blocks, inode, links), which the
// file system chose and which must not depend on the listed type.
std::string KindText(EntryKind kind, const platform::EntryFacts& facts, bool withChosen) {
  const std::string chosen = !withChosen ? ""
                                         : " [" + std::to_string(facts.DiskBytes) + " " +
                                               std::to_string(facts.Inode) + " " +
                                               std::to_string(facts.Links) + "]";
  switch (kind) {
    case EntryKind::Directory:
      return "dir" + chosen;
    case EntryKind::OtherMount:
      return "mount";
    default:
      return "file " + std::to_string(facts.Size) + chosen;
  }
}

// Each entry of the directory `fd` by name, told once from the listing's type and once from a
// type the file system did not give (as some leave it unknown); the two must agree.
std::string ClassifyAll(int fd, const platform::MountScope& scope) {
  std::string text;
  DIR* dir = fdopendir(dup(fd));
  if (dir == nullptr) return "cannot list";
  std::vector<std::string> lines;
  while (dirent* entry = readdir(dir)) {
    if (platform::IsDotOrDotDot(entry->d_name)) continue;
    platform::EntryFacts facts, unknownFacts;
    const EntryKind kind = scope.Classify(fd, entry->d_name, entry->d_type, facts);
    const EntryKind unknownKind = scope.Classify(fd, entry->d_name, DT_UNKNOWN, unknownFacts);
    const std::string known = KindText(kind, facts, true);
    const std::string unknown = KindText(unknownKind, unknownFacts, true);
    lines.push_back(std::string(entry->d_name) + ": " + KindText(kind, facts, false) +
                    (known == unknown ? "" : " (" + known + "; unknown type: " + unknown + ")"));
  }
  closedir(dir);
  std::sort(lines.begin(), lines.end());
  for (const std::string& line : lines) text += line + "; ";
  return text;
}

std::string OpenText(const platform::MountScope& scope, int fd, const char* name) {
  const int sub = scope.OpenSubdirectory(fd, name);
  if (sub >= 0) {
    close(sub);
    return "opened";
  }
  return errno == EXDEV ? "other mount" : "refused";
}

// A tree holding a file, a directory, a tmpfs on "mnt", "plain" bound again on "bound", a link to
// "plain" and a fifo.
class MountScopeTest : public ::testing::Test {
 protected:
  MountScopeTest() {
    tree.File("seven", 7);
    tree.Dir("plain");
    tree.Dir("mnt");
    tree.Dir("bound");
    tree.Link("link", "plain");
    tree.Fifo("fifo");
  }
  // Runs `body` with the tree's descriptor and scope in a child that has the mounts, with and
  // without openat2; checks what it returns.
  void Check(const std::function<std::string(int, const platform::MountScope&)>& body,
             const std::string& expected) {
    for (bool withoutOpenat2 : {false, true}) {
      auto result = testsupport::RunInChild([&]() -> std::string {
        if (!testsupport::EnterPrivateMountNamespace() ||
            mount("varnelo-test", (tree / "mnt").c_str(), "tmpfs", 0, nullptr) != 0 ||
            mount((tree / "plain").c_str(), (tree / "bound").c_str(), nullptr, MS_BIND, nullptr) !=
                0)
          return "no mounts";
        if (withoutOpenat2 && !testsupport::HideOpenat2()) return "cannot hide openat2";
        const int fd = platform::OpenDirectory(tree.Path());
        platform::MountScope scope;
        if (fd < 0 || !scope.Start(fd)) return "cannot open the tree";
        std::string text = body(fd, scope);
        close(fd);
        return text;
      });
      ASSERT_TRUE(result.has_value());
      if (*result == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
      EXPECT_EQ(*result, expected) << (withoutOpenat2 ? "without openat2" : "with openat2");
    }
  }

  TempTree tree;
};

TEST_F(MountScopeTest, EntriesAreToldAlikeWithOrWithoutTheListedType) {
  Check(ClassifyAll,
        "bound: mount; fifo: file 0; link: file 5; mnt: mount; plain: dir; seven: file 7; ");
}

TEST_F(MountScopeTest, OpeningASubdirectoryRefusesAMountOrALinkInItsPlace) {
  Check(
      [](int fd, const platform::MountScope& scope) {
        std::string text;
        for (const char* name : {"plain", "mnt", "bound", "link", "seven"})
          text += std::string(name) + " " + OpenText(scope, fd, name) + "; ";
        return text;
      },
      "plain opened; mnt other mount; bound other mount; link refused; seven refused; ");
}

}  // namespace
