// The size report on a machine with mounts and links: the disk figures are those of the measured
// directory's own file system, and a listed subdirectory replaced by a link is not measured
// through it.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <gmock/gmock.h>

#include "app/SizeText.h"
#include "support/MainWindowTest.h"

namespace apptest {
namespace {

// Gives the calling thread mounts of its own while the object lives, so that a file system the
// test mounts is seen by the window's thread only and goes away with the test.
class PrivateMounts {
 public:
  PrivateMounts() {
    saved_ = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (saved_ < 0) {
      why_ = std::string("no mount namespace: ") + std::strerror(errno);
    } else if (::geteuid() != 0) {
      why_ = "mounting a file system needs root";
    } else if (::unshare(CLONE_NEWNS) != 0 ||
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why_ = std::string("cannot have mounts of its own: ") + std::strerror(errno);
    } else {
      entered_ = true;
    }
  }
  ~PrivateMounts() {
    if (entered_) ::setns(saved_, CLONE_NEWNS);
    if (saved_ >= 0) ::close(saved_);
  }
  PrivateMounts(const PrivateMounts&) = delete;
  PrivateMounts& operator=(const PrivateMounts&) = delete;

  bool Entered() const { return entered_; }
  const std::string& Why() const { return why_; }

 private:
  int saved_ = -1;
  bool entered_ = false;
  std::string why_;
};

std::string SizeOf(unsigned long long blocks, unsigned long blockSize) {
  return SizeText(static_cast<std::int64_t>(blocks * blockSize), platform::DecimalSeparatorText());
}

TEST_F(MainWindowTest, AReportAfterStartingOnATmpfsShowsTheMeasuredDirectorysDisk) {
  const std::string ram = tree.Dir("drive/ram");
  const std::string target = tree.Dir("drive/target");
  tree.File("drive/target/f", 100);
  // The program reads the machine's mount table once and follows it from then on: let it start
  // doing so outside the test's own mounts, which end with the test.
  platform::MountIdOf("/");
  PrivateMounts mounts;
  if (!mounts.Entered()) GTEST_SKIP() << mounts.Why();
  ASSERT_EQ(::mount("varnelo-test", ram.c_str(), "tmpfs", 0, "size=7m"), 0) << strerror(errno);
  Start(ram);
  DoubleClickRow(0);  // up, onto the disk; the tmpfs is no directory of it
  ASSERT_EQ(Form1->CurrentDirectory(), drive);
  ASSERT_EQ(ListEntries(), (std::vector<std::string>{"..", "target"}));

  struct statvfs before, after, onRam;
  ASSERT_EQ(::statvfs(target.c_str(), &before), 0);
  ClickRow(1);  // Auto measures drive/target/
  ASSERT_EQ(::statvfs(target.c_str(), &after), 0);
  ASSERT_EQ(::statvfs(".", &onRam), 0);  // still where the program started
  ASSERT_EQ(SizeOf(onRam.f_blocks, onRam.f_frsize), "7.00 MB");

  EXPECT_EQ(Form1->Label8->Caption(), target);
  EXPECT_EQ(Form1->Label9->Caption(), "100.00 B");
  EXPECT_EQ(Form1->Label10->Caption(), SizeOf(before.f_blocks, before.f_frsize));
  // Others write to the disk meanwhile: its free space is one of the two seen around the report.
  EXPECT_THAT(Form1->Label18->Caption(), ::testing::AnyOf(SizeOf(before.f_bavail, before.f_frsize),
                                                          SizeOf(after.f_bavail, after.f_frsize)));
  EXPECT_NE(Form1->Label10->Caption(), "7.00 MB");
  EXPECT_TRUE(exceptions.empty());
}

// A listed subdirectory that is gone by the time it is measured: removed, or replaced by a link.
struct GoneSubdirectory {
  const char* name;
  bool link;
};

class GoneSubdirectoryTest : public MainWindowTest,
                             public ::testing::WithParamInterface<GoneSubdirectory> {};

// Nothing is measured through the link, and the drive's figures come from the directory the list
// shows, which lies on the same drive.
TEST_P(GoneSubdirectoryTest, MeasuresNothingAndShowsTheListedDirectorysDrive) {
  const std::string start = tree.Dir("drive/start");
  tree.Dir("drive/start/sub");
  const std::string elsewhere = tree.Dir("elsewhere");
  tree.File("elsewhere/big", 1000);
  tree.File("elsewhere/inner/f", 10);
  Start(start);
  SetViews(true, true, true);
  ASSERT_EQ(ListEntries(), (std::vector<std::string>{"..", "sub"}));
  ASSERT_EQ(::rmdir((start + "sub").c_str()), 0);
  if (GetParam().link) {
    ASSERT_EQ(::symlink(elsewhere.c_str(), (start + "sub").c_str()), 0);
  }

  struct statvfs before, after;
  ASSERT_EQ(::statvfs(start.c_str(), &before), 0);
  ClickRow(1);  // Auto: measures what is there as listed, a directory, which is gone
  ASSERT_EQ(::statvfs(start.c_str(), &after), 0);
  EXPECT_EQ(Form1->Label8->Caption(), start + "sub/");
  EXPECT_EQ(Form1->Label9->Caption(), "0.00 B");
  EXPECT_EQ(Form1->Label14->Caption(), "0");
  EXPECT_EQ(Form1->Label16->Caption(), "0");
  EXPECT_EQ(Form1->Label10->Caption(), SizeOf(before.f_blocks, before.f_frsize));
  EXPECT_THAT(Form1->Label18->Caption(), ::testing::AnyOf(SizeOf(before.f_bavail, before.f_frsize),
                                                          SizeOf(after.f_bavail, after.f_frsize)));
  EXPECT_EQ(Form1->Label11->Caption(), "0.00 %");
  ASSERT_EQ(Form1->Series1->Count(), 2);
  EXPECT_EQ(Form1->Series1->PieValue(0), 0.0);
  EXPECT_EQ(Form1->Series1->PieValue(1),
            static_cast<double>(before.f_blocks) * static_cast<double>(before.f_frsize));
  EXPECT_EQ(Form1->StringGrid1->RowCount(), 2);
  EXPECT_EQ(Form1->StringGrid1->Cells(0, 1), " ");
  EXPECT_EQ(Form1->Series2->Count(), 0);
  EXPECT_TRUE(exceptions.empty());
  EXPECT_TRUE(ScratchListsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, GoneSubdirectoryTest,
                         ::testing::Values(GoneSubdirectory{"ReplacedByALink", true},
                                           GoneSubdirectory{"Removed", false}),
                         [](const ::testing::TestParamInfo<GoneSubdirectory>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace apptest
