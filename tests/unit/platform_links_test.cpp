// Directories reached through a symbolic link: the walk, the listing and the disk queries refuse
// them at every step of the path, also past the path limit and where openat2 is missing.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DirSearch.h"
#include "platform/Drives.h"
#include "platform/TreeWalk.h"
#include "support/ChildProcess.h"
#include "support/TempTree.h"

namespace {

using testsupport::TempTree;

// What the walk (from zero totals), the listing and the disk queries make of one start.
std::string Outcome(const std::string& start) {
  platform::WalkFigures totals;
  platform::WalkTree(start, totals);
  platform::DirSearch search;
  const bool listed = search.Open(start);
  const std::int64_t size = platform::DiskSize(0, start);
  const std::int64_t free = platform::DiskFree(0, start);
  // Free space of 0 still counts as sized, since a full disk is a valid answer, while refusal
  // means -1 from both queries. " half-sized" catches the two disagreeing, as when one follows a
  // link that the other refuses.
  const char* disk = size > 0 && free >= 0      ? " sized"
                     : size == -1 && free == -1 ? " unsized"
                                                : " half-sized";
  return std::to_string(totals.Bytes) + " " + std::to_string(totals.Files) + " " +
         std::to_string(totals.Dirs) + (listed ? " listed" : " refused") + disk;
}

// Joins the outcomes with " | ". An outcome is never empty, so empty text marks the first start.
std::string Outcomes(const std::vector<std::string>& starts) {
  std::string text;
  for (const std::string& start : starts) text += (text.empty() ? "" : " | ") + Outcome(start);
  return text;
}

TEST(Links, NoStepOfAPathIsTakenThroughALink) {
  TempTree tree;
  tree.Dir("real");
  tree.File("real/f", 5);
  tree.Dir("real/sub");
  tree.File("real/sub/g", 7);
  tree.Link("to-real", "real");
  tree.Link("to-real-absolute", tree / "real");
  // The first start is the control: 5 + 7 bytes, two files and one directory, the start itself not
  // counted. The others put a link last, with and without the closing slash, and then in the
  // middle of the path.
  const std::vector<std::string> starts = {
      tree / "real/",
      tree / "to-real/",
      tree / "to-real",
      tree / "to-real/sub/",
      tree / "to-real-absolute/sub/",
  };
  const std::string refused = " | 0 0 0 refused unsized";
  const std::string expected = "12 2 1 listed sized" + refused + refused + refused + refused;
  for (bool withoutOpenat2 : {false, true}) {
    // Each round runs in its own child, so hiding openat2 does not reach this process or the tests
    // after it.
    auto result = testsupport::RunInChild([&]() -> std::string {
      if (withoutOpenat2 && !testsupport::HideOpenat2()) return "cannot hide openat2";
      return Outcomes(starts);
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, expected) << (withoutOpenat2 ? "without openat2" : "with openat2");
  }
}

TEST(Links, ALinkInAPathLongerThanThePathLimitIsRefusedToo) {
  TempTree tree;
  for (bool withoutOpenat2 : {false, true}) {
    auto result = testsupport::RunOnScratchFileSystem(tree, [&]() -> std::string {
      const std::string name = "0123456789";
      std::string deep = tree.Path();
      int fd = open(deep.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      // 500 levels of 11 bytes make 5500, past the 4096 of PATH_MAX. Each level is made relative
      // to the descriptor of the one above, because the system refuses a whole path of that
      // length.
      for (int level = 0; level < 500 && fd >= 0; ++level) {
        // EEXIST is accepted, so a level already there is entered as it is. The parent is closed
        // only after this, as both calls need it; a failure leaves -1, which ends the loop.
        int next = mkdirat(fd, name.c_str(), 0755) == 0 || errno == EEXIST
                       ? openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                       : -1;
        close(fd);
        fd = next;
        deep += name + "/";
      }
      if (fd < 0) return "cannot build";
      int file = openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      bool built = file >= 0 && ftruncate(file, 3) == 0 &&
                   (symlinkat(".", fd, "last") == 0 || errno == EEXIST);
      if (file >= 0) close(file);
      close(fd);
      if (!built || (symlink(name.c_str(), (tree / "via").c_str()) != 0 && errno != EEXIST))
        return "cannot build";
      if (deep.size() <= PATH_MAX) return "path too short";
      if (withoutOpenat2 && !testsupport::HideOpenat2()) return "cannot hide openat2";
      // The 11 bytes cut off are the first "0123456789/", which "via/" replaces. This path has its
      // link at the first step and the next one at the last, both still longer than the limit.
      const std::string throughFirst = tree / "via/" + deep.substr(tree.Path().size() + 11);
      return Outcomes({deep, throughFirst, deep + "last/"});
    });
    ASSERT_TRUE(result.has_value());
    // The link at the bottom is a file of one byte, the length of ".".
    EXPECT_EQ(*result, "4 2 0 listed sized | 0 0 0 refused unsized | 0 0 0 refused unsized")
        << (withoutOpenat2 ? "without openat2" : "with openat2");
  }
}

}  // namespace
