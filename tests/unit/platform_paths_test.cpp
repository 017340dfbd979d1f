// The current directory and the lexical full path, which stops ".." at a drive root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/Drives.h"
#include "platform/Paths.h"
#include "support/TempTree.h"

namespace {

// A temporary directory (its real path, as getcwd reports it); the current directory and the
// drive list are restored afterwards.
class PathsTest : public ::testing::Test {
 protected:
  // The current directory belongs to the whole process, so it is noted before a test can change
  // it; otherwise later tests would start in a directory that is gone.
  void SetUp() override {
    saved_ = platform::GetCurrentDir();
    // Without the closing slash, tests can compare dir_ with GetCurrentDir directly and append
    // "/name" without doubling the slash.
    dir_ = tree_.Path().substr(0, tree_.Path().size() - 1);  // as getcwd reports it
  }
  // Runs before tree_ is destroyed, so the process has left the tree by then. The overrides go
  // first, so they are cleared even when chdir fails the assertion.
  void TearDown() override {
    platform::SetDriveOverrides({});
    ASSERT_EQ(chdir(saved_.c_str()), 0);
  }
  // The lambda holds its own copy of the list, because it is called long after the parameter is
  // gone. Each entry ends in a slash, as a drive root is written here.
  void UseDrives(std::vector<std::string> drives) {
    platform::DriveOverrides overrides;
    overrides.Drives = [drives] { return drives; };
    platform::SetDriveOverrides(std::move(overrides));
  }

  std::string saved_;
  testsupport::TempTree tree_;
  std::string dir_;
};

TEST_F(PathsTest, FullPathResolvesDotsAndStopsAtDriveRoots) {
  UseDrives({"/", "/mnt/data/", "/home/"});
  // The deepest drive holding the path sets the stop: in "/mnt/data/photos/../../" the first ".."
  // drops photos and the second changes nothing. Drives match by whole names, so "/mnt/database/"
  // lies on "/" and can go up to "/mnt/". A closing slash appears in the result only if the input
  // had one, and "..." or "..b" are ordinary names.
  const std::pair<std::string, std::string> cases[] = {
      {"/a/b/../c/", "/a/c/"},
      {"/a/./b//c/", "/a/b/c/"},
      {"//a///b", "/a/b"},
      {"/a/b/..", "/a"},
      {"/a/b/.", "/a/b"},
      {"/a/b/", "/a/b/"},
      {"/", "/"},
      {"/../", "/"},
      {"/..", "/"},
      {"/../../x/", "/x/"},
      {"/mnt/data/../", "/mnt/data/"},
      {"/mnt/data/../../../", "/mnt/data/"},
      {"/mnt/data/photos/../../", "/mnt/data/"},
      {"/mnt/data/photos/../", "/mnt/data/"},
      {"/mnt/data/../x/", "/mnt/data/x/"},
      {"/mnt/database/../", "/mnt/"},
      {"/mnt/../", "/"},
      {"/home/ola/../", "/home/"},
      {"/home/ola/../../", "/home/"},
      {"/home/../", "/home/"},
      {"/a/.../b/", "/a/.../b/"},
      {"/a/..b/", "/a/..b/"},
      {"/a/x\\y/z w/", "/a/x\\y/z w/"},
      {"/a/\xff\xfe/../\xc5\x81\xc4\x85ka/", "/a/\xc5\x81\xc4\x85ka/"},
      {"/a/\xff\xfe/", "/a/\xff\xfe/"},
      {"/a/*?/\n/", "/a/*?/\n/"},
      {"", ""},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(platform::FullPath(input), expected) << input;
}

TEST_F(PathsTest, FullPathJoinsRelativePathsToTheCurrentDirectory) {
  UseDrives({"/"});
  ASSERT_TRUE(platform::SetCurrentDir(dir_));
  EXPECT_EQ(platform::FullPath("x/../y/"), dir_ + "/y/");
  EXPECT_EQ(platform::FullPath("./"), dir_ + "/");
  EXPECT_EQ(platform::FullPath("sub"), dir_ + "/sub");
  // For a dir_ directly below the root, such as "/x", the parent comes out empty and the expected
  // path is just "/".
  const std::string parent = dir_.substr(0, dir_.find_last_of('/'));
  EXPECT_EQ(platform::FullPath("../"), (parent.empty() ? "" : parent) + "/");
}

TEST_F(PathsTest, FullPathLeavesLinksAlone) {
  UseDrives({"/"});
  ASSERT_EQ(mkdir((dir_ + "/d").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_ + "/d/e").c_str(), 0700), 0);
  // The link's target lies two levels down on purpose: with a target directly in dir_, the
  // kernel's answer and the lexical one would be the same.
  ASSERT_EQ(symlink((dir_ + "/d/e").c_str(), (dir_ + "/link").c_str()), 0);
  // The kernel would take link/.. to d/; the lexical path goes back to the link's own parent.
  EXPECT_EQ(platform::FullPath(dir_ + "/link/../"), dir_ + "/");
  EXPECT_EQ(platform::FullPath(dir_ + "/link/./"), dir_ + "/link/");
}

TEST_F(PathsTest, FullPathStopsAtATemporaryDriveRoot) {
  UseDrives({"/", dir_ + "/"});
  EXPECT_EQ(platform::FullPath(dir_ + "/../"), dir_ + "/");
  EXPECT_EQ(platform::FullPath(dir_ + "/a/../../"), dir_ + "/");
  // The stop also holds for a relative path, which is joined to the current directory before its
  // dots are resolved.
  ASSERT_TRUE(platform::SetCurrentDir(dir_));
  EXPECT_EQ(platform::FullPath("../../"), dir_ + "/");
}

TEST_F(PathsTest, CurrentDirectoryHasNoClosingSlashExceptTheRoot) {
  ASSERT_TRUE(platform::SetCurrentDir(dir_ + "/"));
  EXPECT_EQ(platform::GetCurrentDir(), dir_);
  ASSERT_TRUE(platform::SetCurrentDir("/"));
  EXPECT_EQ(platform::GetCurrentDir(), "/");
}

TEST_F(PathsTest, SettingAMissingDirectoryFailsAndKeepsTheCurrentOne) {
  // Enters a known directory first, so the last check can show that none of the failed calls moved
  // the process.
  ASSERT_TRUE(platform::SetCurrentDir(dir_));
  EXPECT_FALSE(platform::SetCurrentDir(dir_ + "/missing/"));
  EXPECT_FALSE(platform::SetCurrentDir(""));
  // The unnamed stream closes at the end of this statement, so the file exists before it is tried
  // as a directory.
  std::ofstream(dir_ + "/file") << "x";
  EXPECT_FALSE(platform::SetCurrentDir(dir_ + "/file"));
  EXPECT_EQ(platform::GetCurrentDir(), dir_);
}

TEST_F(PathsTest, RawByteNamesAreEnteredAsTheyAre) {
  // The byte 0xff never occurs in valid UTF-8, so a detour through decoded text would change this
  // name.
  const std::string odd = dir_ + "/\xff name\\with*?";
  ASSERT_EQ(mkdir(odd.c_str(), 0700), 0);
  ASSERT_TRUE(platform::SetCurrentDir(odd + "/"));
  EXPECT_EQ(platform::GetCurrentDir(), odd);
}

TEST_F(PathsTest, CurrentDirectoryDeeperThanThePathLimit) {
  // Built and entered step by step: a single path this long cannot be passed to the system.
  ASSERT_TRUE(platform::SetCurrentDir(dir_));
  const std::string step(200, 'd');
  int depth = 0;
  // Each level adds 201 bytes, the name and its slash. With a dir_ of 20 bytes the loop ends at 62
  // levels, a path of 12,482 bytes.
  while (static_cast<int>(dir_.size()) + depth * 201 < 3 * 4096) {
    ASSERT_EQ(mkdir(step.c_str(), 0700), 0);
    ASSERT_EQ(chdir(step.c_str()), 0);
    ++depth;
  }
  const std::string current = platform::GetCurrentDir();
  EXPECT_GT(current.size(), 3u * 4096);
  EXPECT_EQ(current.substr(0, dir_.size() + 1), dir_ + "/");
  // The exact length, together with the checks of both ends, shows that nothing was cut off or
  // lost in between.
  EXPECT_EQ(current.size(), dir_.size() + static_cast<std::size_t>(depth) * 201);
  EXPECT_EQ(current.substr(current.size() - step.size() - 1), "/" + step);
  // Leave it again before the tree is removed.
  ASSERT_TRUE(platform::SetCurrentDir(dir_));
}

}  // namespace

TEST(PathParts, ClosingSlashAndLastNameOfEveryKindOfPath) {
  // An empty path gains a slash, but one that already ends in slashes gains none. Removal takes
  // off all closing slashes yet keeps a lone root, so "//" becomes "/", while doubled slashes
  // inside a path stay.
  const struct {
    std::string Path;
    std::string With;
    std::string Without;
    std::string Last;
  } cases[] = {
      {"", "/", "", ""},
      {"/", "/", "/", ""},
      {"//", "//", "/", ""},
      {"/home", "/home/", "/home", "home"},
      {"/home/ola/", "/home/ola/", "/home/ola", "ola"},
      {"/home//ola//", "/home//ola//", "/home//ola", "ola"},
      {"name", "name/", "name", "name"},
      {"/tmp/\xff\xfe name", "/tmp/\xff\xfe name/", "/tmp/\xff\xfe name", "\xff\xfe name"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::WithClosingSlash(c.Path), c.With) << c.Path;
    EXPECT_EQ(platform::WithoutClosingSlash(c.Path), c.Without) << c.Path;
    EXPECT_EQ(platform::LastName(c.Path), c.Last) << c.Path;
  }
}

TEST(PathParts, SubdirectoryPathJoinsANameToItsDirectoryWithOneSlashEach) {
  // An empty name gives the directory itself, not a second slash, and ".." is joined as it stands,
  // unresolved.
  const struct {
    std::string Dir;
    std::string Name;
    std::string Path;
  } cases[] = {
      {"/", "home", "/home/"},        {"/home/", "ola", "/home/ola/"},
      {"/home", "ola", "/home/ola/"}, {"/home/ola/", "..", "/home/ola/../"},
      {"/home/", "", "/home/"},       {"/tmp/", "\xff\xfe name ", "/tmp/\xff\xfe name /"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::SubdirectoryPath(c.Dir, c.Name), c.Path) << c.Dir;
}

// A path directly below the root, or one without a slash, comes back unchanged, so a caller
// climbing upwards must stop when the result equals its input.
TEST(PathParts, ParentPathDropsTheLastNameButNeverTheRoot) {
  EXPECT_EQ(platform::ParentPath("/sys/devices/block/sda/sda1"), "/sys/devices/block/sda");
  EXPECT_EQ(platform::ParentPath("/home/ola"), "/home");
  EXPECT_EQ(platform::ParentPath("/home"), "/home");
  EXPECT_EQ(platform::ParentPath("name"), "name");
}
