// The program-wide small-icon list, icon indices of paths, and links handed to the opener.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QPixmap>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Drives.h"
#include "platform/Shell.h"
#include "support/TempTree.h"

namespace {

// A temporary tree; HOME and the drive list are restored afterwards.
class ShellIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    // TempTree's path ends in '/'. It is cut off so that every name can be appended with its own
    // slash and paths can be tested with and without a final one.
    dir_ = tree_.Path().substr(0, tree_.Path().size() - 1);
    // Copied into a string, because a later setenv may invalidate the pointer getenv returned.
    if (const char* home = std::getenv("HOME")) savedHome_ = home;
    for (const char* sub : {"/plain", "/other", "/home-of-test", "/drive", "/cd", "/usb", "/net"})
      ASSERT_EQ(mkdir((dir_ + sub).c_str(), 0700), 0);
  }
  void TearDown() override {
    // The overrides are program-wide, so the temporary drives have to be dropped before the next
    // test.
    platform::SetDriveOverrides({});
    // An empty string stands for HOME not having been set, so the variable is removed, not set to
    // nothing.
    if (savedHome_.empty())
      unsetenv("HOME");
    else
      setenv("HOME", savedHome_.c_str(), 1);
  }
  void MakeFile(const std::string& name, mode_t mode = 0600) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream closes at the end of the statement. The mode is set afterwards with
    // chmod, since the one a file is created with is subject to the umask.
    std::ofstream(path) << "content";
    chmod(path.c_str(), mode);
  }
  // Drives below the temporary directory, with the types a real machine would report.
  void UseTemporaryDrives() {
    platform::DriveOverrides overrides;
    // A copy for the lambdas to capture by value, so the program-wide overrides hold no reference
    // to this fixture.
    const std::string base = dir_;
    overrides.Drives = [base] {
      return std::vector<std::string>{"/", base + "/drive/", base + "/cd/", base + "/usb/",
                                      base + "/net/"};
    };
    // Roots are compared with their final '/', as the drive list spells them. "/" and the drive
    // directory match no case and count as fixed.
    overrides.DriveType = [base](const std::string& root) -> platform::DriveKind {
      if (root == base + "/cd/") return platform::DRIVE_CDROM;
      if (root == base + "/usb/") return platform::DRIVE_REMOVABLE;
      if (root == base + "/net/") return platform::DRIVE_REMOTE;
      return platform::DRIVE_FIXED;
    };
    platform::SetDriveOverrides(std::move(overrides));
  }

  testsupport::TempTree tree_;
  std::string dir_;  // the tree's path without its final '/'
  std::string savedHome_;
};

bool HasVisiblePixels(const QPixmap& pixmap) {
  // ARGB32 gives each pixel a plain alpha to read. A null pixmap becomes an image without rows, so
  // the answer is false.
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) return true;
  return false;
}

TEST_F(ShellIcons, TheListExistsAndHoldsSixteenPixelIcons) {
  EXPECT_NE(platform::SystemSmallImageList(), nullptr);
  EXPECT_EQ(platform::SmallIconSize(), 16);
  const int folder = platform::SmallIconIndex(dir_ + "/plain");
  // Index 0 means no icon, so real icons run from 1 to SmallIconCount() - 1.
  ASSERT_GT(folder, 0);
  EXPECT_LT(folder, platform::SmallIconCount());
  const QPixmap pixmap = platform::SmallIcon(folder);
  ASSERT_FALSE(pixmap.isNull());
  // Measured in device-independent pixels: on a display with ratio 2 a 16 by 16 icon may hold 32
  // by 32 real ones.
  EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(16, 16));
  EXPECT_TRUE(HasVisiblePixels(pixmap));
  EXPECT_TRUE(platform::SmallIcon(0).isNull());
  EXPECT_TRUE(platform::SmallIcon(-1).isNull());
  // The count is the first index past the end; like 0 and -1 it gives a null pixmap.
  EXPECT_TRUE(platform::SmallIcon(platform::SmallIconCount()).isNull());
}

TEST_F(ShellIcons, DirectoriesShareTheFolderIconAndMissingPathsHaveNone) {
  const int folder = platform::SmallIconIndex(dir_ + "/plain");
  ASSERT_GT(folder, 0);
  EXPECT_EQ(platform::SmallIconIndex(dir_ + "/other"), folder);
  EXPECT_EQ(platform::SmallIconIndex(dir_ + "/other/"), folder);
  EXPECT_EQ(platform::SmallIconIndex(dir_ + "/plain"), folder);  // asked again: the same
  EXPECT_EQ(platform::SmallIconIndex(dir_ + "/missing"), 0);
  // The path names an entry called " " inside the directory, which doesn't exist, so it counts as
  // missing.
  EXPECT_EQ(platform::SmallIconIndex(dir_ + "/plain/ "), 0);  // the grid's placeholder row
  EXPECT_EQ(platform::SmallIconIndex(""), 0);
  // Names that are not UTF-8 are found by their bytes.
  const std::string odd = dir_ + "/\xff\xfe dir";
  ASSERT_EQ(mkdir(odd.c_str(), 0700), 0);
  EXPECT_EQ(platform::SmallIconIndex(odd), folder);
}

TEST_F(ShellIcons, TheHomeDirectoryHasItsOwnIcon) {
  const int folder = platform::SmallIconIndex(dir_ + "/plain");
  const std::string home = dir_ + "/home-of-test";
  // HOME changes while the program runs, so the lookup can't rely on a value read earlier.
  setenv("HOME", home.c_str(), 1);
  const int homeIcon = platform::SmallIconIndex(home);
  EXPECT_GT(homeIcon, 0);
  EXPECT_NE(homeIcon, folder);
  EXPECT_EQ(platform::SmallIconIndex(home + "/"), homeIcon);
  // The slash may be on either side, in HOME or in the path asked for, without changing the
  // answer.
  setenv("HOME", (home + "/").c_str(), 1);
  EXPECT_EQ(platform::SmallIconIndex(home), homeIcon);
}

TEST_F(ShellIcons, DriveRootsShowTheirDriveType) {
  const int folder = platform::SmallIconIndex(dir_ + "/plain");
  // The same path is asked for before and after the drives are set up. An answer remembered by
  // path alone would still be the folder.
  const int plainDriveDirectory = platform::SmallIconIndex(dir_ + "/drive/");
  EXPECT_EQ(plainDriveDirectory, folder);  // not a drive yet
  UseTemporaryDrives();
  const int fixed = platform::SmallIconIndex(dir_ + "/drive/");
  const int optical = platform::SmallIconIndex(dir_ + "/cd/");
  const int removable = platform::SmallIconIndex(dir_ + "/usb/");
  const int remote = platform::SmallIconIndex(dir_ + "/net/");
  const std::vector<int> indices = {folder, fixed, optical, removable, remote};
  for (std::size_t i = 0; i < indices.size(); ++i) {
    EXPECT_GT(indices[i], 0) << i;
    // Compares each pair once, ten for five icons, so no two drive types may share an icon or look
    // like a folder.
    for (std::size_t j = i + 1; j < indices.size(); ++j) EXPECT_NE(indices[i], indices[j]) << i;
  }
  EXPECT_EQ(platform::SmallIconIndex(dir_ + "/drive"), fixed);
  // A directory inside a drive is a folder again.
  ASSERT_EQ(mkdir((dir_ + "/drive/sub").c_str(), 0700), 0);
  EXPECT_EQ(platform::SmallIconIndex(dir_ + "/drive/sub"), folder);
}

TEST_F(ShellIcons, FilesGetTheIconOfTheirTypeByNameOnly) {
  // MakeFile writes the same text into each file, so photo.png holds no picture and its icon can't
  // come from the content.
  MakeFile("notes.txt");
  MakeFile("readme.txt");
  MakeFile("photo.png");
  // No extension to go by, but the owner's execute bit is set.
  MakeFile("run-me", 0700);
  MakeFile("\xff.txt");
  const int folder = platform::SmallIconIndex(dir_ + "/plain");
  const int text = platform::SmallIconIndex(dir_ + "/notes.txt");
  const int image = platform::SmallIconIndex(dir_ + "/photo.png");
  const int program = platform::SmallIconIndex(dir_ + "/run-me");
  EXPECT_GT(text, 0);
  EXPECT_GT(image, 0);
  EXPECT_GT(program, 0);
  EXPECT_NE(text, folder);
  EXPECT_NE(image, text);
  EXPECT_NE(program, text);
  EXPECT_EQ(platform::SmallIconIndex(dir_ + "/readme.txt"), text);
  EXPECT_EQ(platform::SmallIconIndex(dir_ + "/\xff.txt"), text);
  // A fifo is never opened: reading it would block until a writer came.
  ASSERT_EQ(mkfifo((dir_ + "/pipe.txt").c_str(), 0600), 0);
  EXPECT_GT(platform::SmallIconIndex(dir_ + "/pipe.txt"), 0);
  // A link to a directory looks like the directory; a dangling link still exists.
  ASSERT_EQ(symlink((dir_ + "/plain").c_str(), (dir_ + "/to-plain").c_str()), 0);
  // stat() follows the link and fails on a missing target, while lstat() still sees the link. Its
  // icon is expected to come from the link's own name, here .txt.
  ASSERT_EQ(symlink((dir_ + "/gone").c_str(), (dir_ + "/dangling.txt").c_str()), 0);
  EXPECT_EQ(platform::SmallIconIndex(dir_ + "/to-plain"), folder);
  EXPECT_EQ(platform::SmallIconIndex(dir_ + "/dangling.txt"), text);
}

TEST(Links, TheOpenerReceivesTheExactText) {
  std::vector<std::string> received;
  // Replaces the opener, so the links are only recorded and nothing is launched.
  platform::SetLinkOpener([&received](const std::string& url) { received.push_back(url); });
  // The third link holds a space, quotes and shell characters, which a shell would split or run;
  // the fourth is no URL and ends in a byte that isn't UTF-8.
  const std::vector<std::string> links = {
      "mailto:zespol@example.org?subject=temacik",
      "http://www.example.org/varnelo",
      "http://example.org/a b;$(touch /tmp/x)'\"&|`",
      "Zespół Varnelo \xff",
  };
  for (const std::string& link : links) platform::OpenLink(link);
  // The recorder refers to the local `received`, so it has to be removed before the test returns.
  platform::SetLinkOpener({});
  // Checks the number, order and exact bytes of the links together.
  EXPECT_EQ(received, links);
}

}  // namespace
