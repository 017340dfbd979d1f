// The program-wide small-icon list, the icons of directories, and links handed to the opener.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QUrl>

#include <string>
#include <vector>

#include "platform/Drives.h"
#include "platform/Shell.h"
#include "support/ScopedHome.h"
#include "support/TempTree.h"

namespace {

// A temporary tree; the drive list is restored afterwards.
class ShellIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cutting the final '/' lets each name below bring its own: "/tmp/x/" becomes "/tmp/x", and
    // adding "/cd" gives "/tmp/x/cd".
    dir_ = tree_.Path().substr(0, tree_.Path().size() - 1);
    for (const char* sub : {"/plain", "/home-of-test", "/drive", "/cd", "/usb", "/net"})
      ASSERT_EQ(mkdir((dir_ + sub).c_str(), 0700), 0);
  }
  // The overrides belong to the whole program, so without this a later test would still see drives
  // below a directory of this one.
  void TearDown() override { platform::SetDriveOverrides({}); }
  // Drives below the temporary directory, with the types a real machine would report.
  void UseTemporaryDrives() {
    platform::DriveOverrides overrides;
    // The lambdas below capture this copy by value, so they hold neither the fixture nor a local
    // of this function, which returns before they are called.
    const std::string base = dir_;
    overrides.Drives = [base] {
      return std::vector<std::string>{"/", base + "/drive/", base + "/cd/", base + "/usb/",
                                      base + "/net/"};
    };
    // Roots are compared as exact text, so they must be spelled as in the list above, with the
    // final '/'. "/" and the "/drive/" root match none of the three and come out as DRIVE_FIXED.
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
};

// One pixel that isn't fully transparent is enough. An empty pixmap gives an image of no rows, so
// the answer is false.
bool HasVisiblePixels(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) return true;
  return false;
}

// A directory and the icon it should get.
struct PathIcon {
  std::string Path;
  platform::IconKind Kind;
};
// Taking the array by reference lets N be deduced from the table. Each failure names its path, and
// the remaining cases still run.
template <std::size_t N>
void ExpectIcons(const PathIcon (&cases)[N]) {
  for (const PathIcon& c : cases) EXPECT_EQ(platform::DirectoryIconKind(c.Path), c.Kind) << c.Path;
}

// None is left out because it stands for no icon: its index is 0, and the loop over these kinds
// demands an index above 0.
constexpr platform::IconKind kKinds[] = {
    platform::IconKind::Folder,         platform::IconKind::Home,    platform::IconKind::HardDisk,
    platform::IconKind::RemovableMedia, platform::IconKind::Optical, platform::IconKind::Remote};

TEST_F(ShellIcons, TheListHoldsADistinctSixteenPixelIconForEveryKind) {
  EXPECT_NE(platform::SystemSmallImageList(), nullptr);
  EXPECT_EQ(platform::SmallIconSize(), 16);
  EXPECT_EQ(platform::SmallIconIndex(platform::IconKind::None), 0);
  std::vector<QImage> seen;
  for (const platform::IconKind kind : kKinds) {
    const int index = platform::SmallIconIndex(kind);
    SCOPED_TRACE(index);
    // Index 0 is None's, so a kind that fell back to it would have no picture. This ends the test
    // before the pixmap checks.
    ASSERT_GT(index, 0);
    EXPECT_LT(index, platform::SmallIconCount());
    EXPECT_EQ(platform::SmallIconIndex(kind), index);  // asked again: the same
    const QPixmap pixmap = platform::SmallIcon(index);
    ASSERT_FALSE(pixmap.isNull());
    // The size is measured in device-independent pixels, so a 32x32 pixmap with a device pixel
    // ratio of 2 passes as well.
    EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(16, 16));
    EXPECT_TRUE(HasVisiblePixels(pixmap));
    // Each image is compared with those of the kinds before it, so the six kinds make 0+1+2+3+4+5
    // = 15 comparisons and two kinds sharing a picture are caught.
    for (const QImage& other : seen) EXPECT_NE(pixmap.toImage(), other);
    seen.push_back(pixmap.toImage());
  }
  // The indexes just outside the valid range 1 to count-1, and a negative one, give a null pixmap.
  EXPECT_TRUE(platform::SmallIcon(0).isNull());
  EXPECT_TRUE(platform::SmallIcon(-1).isNull());
  EXPECT_TRUE(platform::SmallIcon(platform::SmallIconCount()).isNull());
}

// A directory's icon comes from its path, the environment and the drive table: the directory is
// never looked at, so one that is gone, or on a disk that does not answer, costs no wait.
TEST_F(ShellIcons, DirectoriesAreFoldersAndTheHomeDirectoryHasItsOwnIcon) {
  const std::string home = dir_ + "/home-of-test";
  testsupport::ScopedHome scopedHome(home);
  // The home directory matches with or without its final '/', but a directory below it is a plain
  // folder again. A missing directory and a name that isn't valid UTF-8 are folders too, and an
  // empty path has no icon.
  const PathIcon cases[] = {
      {dir_ + "/plain", platform::IconKind::Folder},
      {dir_ + "/plain/", platform::IconKind::Folder},
      {dir_ + "/missing/", platform::IconKind::Folder},
      {dir_ + "/\xff\xfe dir/", platform::IconKind::Folder},
      {dir_ + "/home-of-test", platform::IconKind::Home},
      {dir_ + "/home-of-test/", platform::IconKind::Home},
      {dir_ + "/home-of-test/sub/", platform::IconKind::Folder},
      {"", platform::IconKind::None},
  };
  ExpectIcons(cases);
  // Now the final '/' is on the environment's side and the path has none; the two must still
  // match.
  scopedHome.Set(home + "/");
  EXPECT_EQ(platform::DirectoryIconKind(home), platform::IconKind::Home);
}

TEST_F(ShellIcons, DriveRootsShowTheirDriveType) {
  // Checked before the overrides are set, so the icons expected below can only come from the drive
  // table.
  EXPECT_EQ(platform::DirectoryIconKind(dir_ + "/drive/"), platform::IconKind::Folder)
      << "not a drive yet";
  UseTemporaryDrives();
  // "/drive" without the final '/' must still find the root listed as "/drive/".
  const PathIcon cases[] = {
      {dir_ + "/drive/", platform::IconKind::HardDisk},
      {dir_ + "/drive", platform::IconKind::HardDisk},
      {dir_ + "/cd/", platform::IconKind::Optical},
      {dir_ + "/usb/", platform::IconKind::RemovableMedia},
      {dir_ + "/net/", platform::IconKind::Remote},
      {dir_ + "/drive/sub/", platform::IconKind::Folder},  // inside a drive: a folder again
  };
  ExpectIcons(cases);
}

// The kind is passed in directly, so neither the fixture nor a drive table is needed. RAM disks
// and unknown drives have no icon of their own and share the hard disk's.
TEST(DriveIcons, EachDriveTypeHasTheIconOfItsKindAndTheRestAHardDisk) {
  const struct {
    platform::DriveKind Type;
    platform::IconKind Kind;
  } cases[] = {
      {platform::DRIVE_FIXED, platform::IconKind::HardDisk},
      {platform::DRIVE_REMOVABLE, platform::IconKind::RemovableMedia},
      {platform::DRIVE_CDROM, platform::IconKind::Optical},
      {platform::DRIVE_REMOTE, platform::IconKind::Remote},
      {platform::DRIVE_RAMDISK, platform::IconKind::HardDisk},
      {platform::DRIVE_UNKNOWN, platform::IconKind::HardDisk},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::DriveIconKind(c.Type), c.Kind) << c.Type;
}

TEST(Links, TheOpenerReceivesTheExactText) {
  std::vector<std::string> received;
  platform::SetLinkOpener([&received](const std::string& url) { received.push_back(url); });
  // Spaces, quotes, shell characters and a byte that is not valid UTF-8 must all arrive unchanged,
  // neither escaped nor cut.
  const std::vector<std::string> links = {
      "mailto:zespol@example.org?subject=temacik",
      "http://www.example.org/varnelo",
      "http://example.org/a b;$(touch /tmp/x)'\"&|`",
      "Zespół Varnelo \xff",
  };
  for (const std::string& link : links) platform::OpenLink(link);
  // The opener refers to the local `received`, so it is taken out before that vector ends.
  platform::SetLinkOpener({});
  EXPECT_EQ(received, links);
}

// A directory goes to the file manager as a file URL that gives its bytes back exactly: Qt hands
// the opener the URL as it stands, and percent-decoding it gives the path, whatever its name.
TEST(Links, ADirectoryOpensAsAFileUrlThatKeepsEveryByteOfItsName) {
  const std::vector<std::string> dirs = {
      "/home/ola/Projekty/",     "/tmp/a b/\"q\" 'p'/",    "/tmp/$(touch x);`id`&|<>/",
      "/tmp/Łąka \xff\xfe\xc3/", "/tmp/100% #1 ?a=b\n\t/",
  };
  std::vector<std::string> received;
  platform::SetLinkOpener([&received](const std::string& url) { received.push_back(url); });
  for (const std::string& dir : dirs) platform::OpenInFileManager(dir);
  // Taken out before the first ASSERT, which can leave the test early and would otherwise leave an
  // opener pointing at a dead vector.
  platform::SetLinkOpener({});
  // The loop reads received[i] for every directory, so the counts must agree first.
  ASSERT_EQ(received.size(), dirs.size());
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    const std::string& url = received[i];
    EXPECT_EQ(url, platform::FileUrl(dirs[i]));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It also guarantees the 7 characters that substr(7) skips below.
    ASSERT_EQ(url.rfind("file://", 0), 0u) << url;
    EXPECT_EQ(
        QByteArray::fromPercentEncoding(QByteArray::fromStdString(url.substr(7))).toStdString(),
        dirs[i]);
    // None of these may appear unescaped: a bare '#' or '?' would end the path and begin a
    // fragment or a query.
    EXPECT_EQ(url.find_first_of(" \"'$`;&|<>\n\t#?"), std::string::npos) << url;
    const QUrl parsed(QString::fromStdString(url));
    EXPECT_TRUE(parsed.isValid()) << url;
    // Parsing and encoding again must change nothing, or the opener would get a different spelling
    // from the one checked above.
    EXPECT_EQ(parsed.toEncoded().toStdString(), url) << "what the opener gets";
  }
  // Letters, '-', '_', '.' and '~' need no escaping and stay as they are. The third slash is the
  // path's own, after an empty host.
  EXPECT_EQ(platform::FileUrl("/a-b_c.d~/"), "file:///a-b_c.d~/");
}

}  // namespace
