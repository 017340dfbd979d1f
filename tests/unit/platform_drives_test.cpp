// The drive list from mount tables, the drive part of a path, and drive types from a sysfs tree.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DirEntries.h"
#include "platform/DiskCalls.h"
#include "platform/Drives.h"
#include "support/HeldOpening.h"
#include "support/TempTree.h"

namespace {

using platform::DrivesFromMounts;
using platform::MountEntry;
using platform::ParseMountInfo;
using Drives = std::vector<std::string>;

// Restores the real drive list after a test that replaced it.
class DriveOverridesGuard {
 public:
  // The overrides hold for the whole process, so a guard must live as long as the test needs the
  // replaced answers.
  explicit DriveOverridesGuard(platform::DriveOverrides overrides) {
    platform::SetDriveOverrides(std::move(overrides));
  }
  // Runs also when an ASSERT leaves the test early, so later tests do not see the replaced drives.
  ~DriveOverridesGuard() { platform::SetDriveOverrides({}); }
};

// Fills in the drive list alone; a test may set further members before it hands the result to the
// guard.
platform::DriveOverrides DriveListOf(Drives drives) {
  platform::DriveOverrides overrides;
  // The lambda keeps its own copy of the list, as it is called after this function has returned.
  overrides.Drives = [drives] { return drives; };
  return overrides;
}

// Takes a table through both steps, parsing and then choosing, without touching the machine's own
// mounts.
Drives DrivesOf(const std::string& table) {
  return DrivesFromMounts(ParseMountInfo(table));
}

TEST(MountInfoParsing, ReadsEveryFieldAndUnescapesOctalNames) {
  // The kernel writes a blank, tab, newline or backslash in a name as \040, \011, \012 or \134,
  // since fields are split at blanks and entries at newlines. The number of optional fields before
  // the lone "-" varies, here one, two and none, so the type and source can only be found by
  // looking for that "-".
  const std::string table =
      "36 35 98:0 /mnt1 /mnt/parent\\040dir rw,noatime master:1 - ext3 /dev/root "
      "rw,errors=continue\n"
      "40 27 8:17 / /media/a\\011b\\012c\\134d rw shared:5 master:2 - vfat /dev/sd\\040b1 rw\n"
      "41 27 0:45 / /run/user/1000 rw - tmpfs tmpfs rw\n";
  const std::vector<MountEntry> m = ParseMountInfo(table);
  // Ends the test on a wrong count, since the checks below index up to m[2].
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].MountPoint, "/mnt/parent dir");
  // Root is the directory inside the file system that is mounted, not the place where it appears;
  // the two differ for bind mounts and subvolumes.
  EXPECT_EQ(m[0].Root, "/mnt1");
  EXPECT_EQ(m[0].FsType, "ext3");
  EXPECT_EQ(m[0].Source, "/dev/root");
  EXPECT_EQ(m[0].Major, 98u);
  EXPECT_EQ(m[0].Minor, 0u);
  EXPECT_EQ(m[1].MountPoint, "/media/a\tb\nc\\d");
  EXPECT_EQ(m[1].Source, "/dev/sd b1");
  EXPECT_EQ(m[1].Major, 8u);
  EXPECT_EQ(m[1].Minor, 17u);
  EXPECT_EQ(m[2].FsType, "tmpfs");
  EXPECT_EQ(m[2].MountPoint, "/run/user/1000");
}

TEST(MountInfoParsing, SkipsBrokenLinesAndKeepsUnknownEscapes) {
  // Dropped are the empty line, the line of one word, the one without a lone "-", the one whose
  // major number is "x" and the one with a relative mount point. An escape needs three octal
  // digits, so "\9" and the two-digit "\04" stay in the name as they are. The last line counts
  // although no newline ends it.
  const std::string table =
      "\n"
      "garbage\n"
      "1 2 8:1 / /no/separator rw shared:1 ext4 /dev/sda1 rw\n"
      "1 2 x:1 / /bad/devices rw - ext4 /dev/sda1 rw\n"
      "1 2 8:1 / relative rw - ext4 /dev/sda1 rw\n"
      "3 2 8:2 / /odd\\9name\\04 rw - ext4 /dev/sda2 rw\n"
      "4 2 8:3 / /no-newline-at-end rw - ext4 /dev/sda3 rw";
  const std::vector<MountEntry> m = ParseMountInfo(table);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].MountPoint, "/odd\\9name\\04");
  EXPECT_EQ(m[1].MountPoint, "/no-newline-at-end");
}

// `name` becomes part of the test's name, so it must be unique among the rows and use only
// letters, digits and underscores.
struct DriveListCase {
  const char* name;
  std::string table;
  Drives expected;
};

// Needs no state of its own; the parameter brings both the table and the answer, and each row runs
// as a separate test.
class DriveListFromTable : public ::testing::TestWithParam<DriveListCase> {};

TEST_P(DriveListFromTable, ListsStorageMountsOnce) {
  // The order counts as well: "/" comes first, the others follow as in the table, each with a
  // closing '/'.
  EXPECT_EQ(DrivesOf(GetParam().table), GetParam().expected);
}

// Mounts with one device number give one drive. In BindMountsListedOnce, 8:2 is on "/data" whole
// and on "/srv/projects" in part, and the whole one is listed; where only parts are mounted, the
// first is taken. Btrfs subvolumes differ in number (0:30 and 0:31) and so stay apart despite
// their common source. A later mount on the same point hides the earlier: the tmpfs over
// "/mnt/usb" leaves no drive there. An overlay is listed as "/" but not on "/work/merged", and "/"
// is given even for an empty table.
const DriveListCase kDriveListCases[] = {
    {"Desktop",
     "21 27 0:20 / /proc rw,relatime shared:12 - proc proc rw\n"
     "22 27 0:21 / /sys rw,relatime shared:2 - sysfs sysfs rw\n"
     "23 27 0:5 / /dev rw shared:8 - devtmpfs udev rw,size=8k\n"
     "24 23 0:22 / /dev/pts rw shared:9 - devpts devpts rw\n"
     "25 27 0:23 / /run rw shared:10 - tmpfs tmpfs rw\n"
     "27 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
     "28 22 0:26 / /sys/fs/cgroup rw shared:4 - cgroup2 cgroup2 rw\n"
     "29 22 0:27 / /sys/fs/pstore rw shared:5 - pstore pstore rw\n"
     "30 22 0:28 / /sys/firmware/efi/efivars rw shared:6 - efivarfs efivarfs rw\n"
     "31 22 0:29 / /sys/fs/bpf rw shared:7 - bpf bpf rw\n"
     "32 21 0:30 / /proc/sys/fs/binfmt_misc rw shared:13 - autofs systemd-1 rw\n"
     "33 23 0:19 / /dev/mqueue rw shared:14 - mqueue mqueue rw\n"
     "34 23 0:31 / /dev/hugepages rw shared:15 - hugetlbfs hugetlbfs rw\n"
     "35 22 0:7 / /sys/kernel/debug rw shared:16 - debugfs debugfs rw\n"
     "36 22 0:12 / /sys/kernel/tracing rw shared:17 - tracefs tracefs rw\n"
     "37 22 0:32 / /sys/fs/fuse/connections rw shared:18 - fusectl fusectl rw\n"
     "38 22 0:20 / /sys/kernel/config rw shared:19 - configfs configfs rw\n"
     "40 27 259:1 / /boot/efi rw,relatime shared:31 - vfat /dev/nvme0n1p1 rw\n"
     "41 27 259:3 / /home rw,relatime shared:32 - ext4 /dev/nvme0n1p3 rw\n"
     "42 27 7:1 / /snap/core/1 ro,nodev shared:33 - squashfs /dev/loop1 ro\n"
     "43 25 0:40 / /run/user/1000 rw shared:40 - tmpfs tmpfs rw\n"
     "44 43 0:41 / /run/user/1000/gvfs rw shared:41 - fuse.gvfsd-fuse gvfsd-fuse rw\n"
     "45 25 8:17 / /media/ola/USB\\040STICK rw shared:42 - vfat /dev/sdb1 rw\n"
     "46 25 11:0 / /media/ola/CD\\040ROM ro shared:43 - iso9660 /dev/sr0 ro\n",
     {"/", "/boot/efi/", "/home/", "/media/ola/USB STICK/", "/media/ola/CD ROM/"}},
    {"NetworkShares",
     "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
     "50 27 0:50 / /mnt/nfs rw - nfs4 server:/export rw\n"
     "51 27 0:51 / /mnt/old\\040nfs rw - nfs server:/old rw\n"
     "52 27 0:52 / /mnt/win rw - cifs //nas/share rw\n"
     "53 27 0:53 / /mnt/smb3 rw - smb3 //nas/other rw\n"
     "54 27 0:54 / /home/ola/remote rw - fuse.sshfs ola@host:/ rw\n"
     "55 27 0:55 / /mnt/rpc rw - rpc_pipefs sunrpc rw\n",
     {"/", "/mnt/nfs/", "/mnt/old nfs/", "/mnt/win/", "/mnt/smb3/", "/home/ola/remote/"}},
    {"BindMountsListedOnce",
     "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
     "28 27 8:2 / /data rw - xfs /dev/sda2 rw\n"
     "29 27 8:2 /projects /srv/projects rw - xfs /dev/sda2 rw\n"
     "30 27 8:1 /var/www /srv/www rw - ext4 /dev/sda1 rw\n"
     "31 27 8:2 / /data rw - xfs /dev/sda2 rw\n"
     "32 27 0:60 / /mnt/a rw - nfs4 server:/x rw\n"
     "33 27 0:60 / /mnt/b rw - nfs4 server:/x rw\n",
     {"/", "/data/", "/mnt/a/"}},
    {"ContainerWithOverlayRoot",
     "500 400 0:90 / / rw - overlay overlay rw,lowerdir=/l,upperdir=/u\n"
     "501 500 0:91 / /proc rw - proc proc rw\n"
     "502 500 0:92 / /dev rw - tmpfs tmpfs rw\n"
     "503 500 254:1 /docker/hosts /etc/hosts rw - ext4 /dev/vda1 rw\n"
     "504 500 254:1 /docker/resolv.conf /etc/resolv.conf rw - ext4 /dev/vda1 rw\n"
     "505 500 254:16 / /work rw - ext4 /dev/vdb rw\n"
     "506 505 0:93 / /work/merged rw - overlay overlay rw,lowerdir=/a\n",
     {"/", "/etc/hosts/", "/work/"}},
    {"BtrfsSubvolumesAreSeparateDrives",
     "27 1 0:30 /@ / rw - btrfs /dev/sda2 rw,subvol=/@\n"
     "28 27 0:31 /@home /home rw - btrfs /dev/sda2 rw,subvol=/@home\n"
     "29 27 0:31 /@home /mnt/home-again rw - btrfs /dev/sda2 rw,subvol=/@home\n"
     "30 27 0:32 / /mnt/ntfs rw - fuseblk /dev/sdc1 rw\n",
     {"/", "/home/", "/mnt/ntfs/"}},
    {"HiddenByALaterMount",
     "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
     "28 27 8:17 / /mnt/usb rw - vfat /dev/sdb1 rw\n"
     "29 27 0:70 / /mnt/usb rw - tmpfs tmpfs rw\n"
     "30 27 8:33 / /mnt/disk rw - ext4 /dev/sdc1 rw\n"
     "31 27 8:49 / /mnt/disk rw - ext4 /dev/sdd1 rw\n",
     {"/", "/mnt/disk/"}},
    {"OnlyPartsOfAFileSystemMounted",
     "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
     "28 27 8:2 /exports/a /srv/a rw - ext4 /dev/sda2 rw\n"
     "29 27 8:2 /exports/b /srv/b rw - ext4 /dev/sda2 rw\n",
     {"/", "/srv/a/"}},
    {"RootAlwaysFirst",
     "28 27 8:2 / /home rw - ext4 /dev/sda2 rw\n"
     "29 27 0:5 / /dev rw - devtmpfs udev rw\n",
     {"/", "/home/"}},
    {"EmptyTable", "", {"/"}},
    {"ZfsAndOddTypes",
     "27 1 0:40 / / rw - zfs rpool/ROOT/debian rw\n"
     "28 27 0:41 / /home rw - zfs rpool/home rw\n"
     "29 27 0:42 / /mnt/weird rw - fuse.portal portal rw\n"
     "30 27 0:43 / /mnt/unknownfs rw - somefs somewhere rw\n"
     "31 27 7:3 / /mnt/image rw - ext4 /dev/loop3 rw\n",
     {"/", "/home/", "/mnt/image/"}},
};

// Rows are run under their own names, such as ListsStorageMountsOnce/Desktop, instead of a running
// number.
INSTANTIATE_TEST_SUITE_P(Tables, DriveListFromTable, ::testing::ValuesIn(kDriveListCases),
                         [](const ::testing::TestParamInfo<DriveListCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(DriveList, TheSeamReplacesTheMachinesDrives) {
  {
    // The inner block ends the guard's life before the real list is asked for below.
    DriveOverridesGuard guard(DriveListOf({"/", "/mnt/data/"}));
    EXPECT_EQ(platform::LogicalDrives(), (Drives{"/", "/mnt/data/"}));
  }
  // The drives now depend on the machine, so only what holds everywhere is checked: "/" leads and
  // each entry ends in '/'.
  const Drives real = platform::LogicalDrives();
  ASSERT_FALSE(real.empty());
  EXPECT_EQ(real.front(), "/");
  for (const std::string& drive : real) EXPECT_EQ(drive.back(), '/') << drive;
}

// `isRoot` is true only for a drive's entry text exactly as listed, closing '/' included.
struct DrivePartCase {
  std::string path;
  std::string drivePart;
  bool isRoot;
};

TEST(DrivePart, IsTheLongestDriveContainingThePath) {
  // One drive lies inside another, so taking the first match would be wrong for
  // "/mnt/data/inner/x": "/mnt/data/" contains it too, but the longer drive must win.
  DriveOverridesGuard guard(DriveListOf({"/", "/mnt/data/", "/mnt/data/inner/", "/home/"}));
  // "/mnt/database/" shares its first letters with "/mnt/data" but is not below it, so the match
  // has to end at a '/'. "/mnt/data" without its slash lies on the drive yet is not its root, and
  // case matters: "/HOME/" is not on "/home/". A path on the "/" drive has an empty drive part, as
  // the empty path has.
  const DrivePartCase cases[] = {
      {"/", "", true},
      {"/usr/lib/", "", false},
      {"/mnt/", "", false},
      {"/mnt/data/", "/mnt/data", true},
      {"/mnt/data", "/mnt/data", false},
      {"/mnt/data/photos/2024/", "/mnt/data", false},
      {"/mnt/database/", "", false},
      {"/mnt/data/inner/", "/mnt/data/inner", true},
      {"/mnt/data/inner/x", "/mnt/data/inner", false},
      {"/home/", "/home", true},
      {"/home/ola/", "/home", false},
      {"/HOME/", "", false},
      {"", "", false},
  };
  for (const DrivePartCase& c : cases) {
    EXPECT_EQ(platform::DrivePart(c.path), c.drivePart) << c.path;
    EXPECT_EQ(platform::IsDriveRoot(c.path), c.isRoot) << c.path;
    // The drive part and a '/' give the drive's entry text.
    if (c.isRoot) {
      // For "/" this is "" + "/", and for the inner drive "/mnt/data/inner" + "/".
      EXPECT_EQ(platform::DrivePart(c.path) + "/", c.path);
    }
  }
}

// Failure is told by -1, which keeps it apart from the 0 free bytes of a full disk.
TEST(DiskSpace, DriveZeroIsTheMeasuredDirectorysFileSystemAndLettersFail) {
  const std::int64_t size = platform::DiskSize(0, "/");
  const std::int64_t free = platform::DiskFree(0, "/");
  EXPECT_GT(size, 0);
  // A full disk is allowed here, so 0 passes for the free space though not for the size.
  EXPECT_GE(free, 0);
  EXPECT_LE(free, size);
  // Both numbers that could stand for a letter (1, 3, 26) and those outside that range (27, -1)
  // must fail, even with a directory that can be measured.
  for (int letter : {1, 3, 26, 27, -1}) {
    EXPECT_EQ(platform::DiskSize(letter, "/"), -1) << letter;
    EXPECT_EQ(platform::DiskFree(letter, "/"), -1) << letter;
  }
  EXPECT_EQ(platform::DiskSize(0, ""), -1);
}

// A miniature /sys: dev/block/MAJ:MIN links to device directories with "removable" files.
class FakeSysfs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The paths below are joined with a leading '/', so the tree's closing one is taken off.
    root_ = tree_.Path().substr(0, tree_.Path().size() - 1);
    std::filesystem::create_directories(root_ + "/dev/block");
    // Only "sdb" and "sr0" are marked removable with "1"; the expected types of the partitions
    // rest on these marks.
    AddDisk("8:0", "sda", "0");
    AddPartition("8:1", "sda", "sda1");
    AddDisk("8:16", "sdb", "1");
    AddPartition("8:17", "sdb", "sdb1");
    AddDisk("11:0", "sr0", "1");
    AddDisk("252:0", "zram0", "0");
    AddDisk("259:0", "nvme0n1", "0");
    AddPartition("259:1", "nvme0n1", "nvme0n1p1");
  }
  // `numbers` is the "major:minor" text under which a mount's device is looked up; the link leads
  // from there to the disk's directory.
  void AddDisk(const std::string& numbers, const std::string& disk, const std::string& removable) {
    const std::string dir = root_ + "/devices/pci0000:00/block/" + disk;
    std::filesystem::create_directories(dir);
    // The unnamed stream is closed at the end of the statement, so the text is in the file before
    // it is read.
    std::ofstream(dir + "/removable") << removable << "\n";
    std::filesystem::create_directory_symlink(dir, root_ + "/dev/block/" + numbers);
  }
  // A partition's directory lies inside its disk's and holds "partition" but no "removable", as in
  // the real sysfs. For 8:17 the answer must therefore come from the directory above, that of
  // "sdb".
  void AddPartition(const std::string& numbers, const std::string& disk, const std::string& part) {
    const std::string dir = root_ + "/devices/pci0000:00/block/" + disk + "/" + part;
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/partition") << "1\n";
    std::filesystem::create_directory_symlink(dir, root_ + "/dev/block/" + numbers);
  }

  testsupport::TempTree tree_;
  std::string root_;  // the tree's path without its final '/'
};

TEST_F(FakeSysfs, DriveTypeFollowsTheDiskOfTheMount) {
  struct Case {
    const char* fsType;
    const char* source;
    unsigned major, minor;
    int expected;
  };
  // The file system type can outweigh the disk: sdb1 is removable as vfat but a CD-ROM as udf. The
  // device can outweigh the type: ext4 on sr0 is still a CD-ROM, and on zram0 a RAM disk. The tree
  // has no entry for 7:0, so iso9660 alone decides there; 8:99 has none either, and with plain
  // ext4 it falls back to fixed.
  const Case cases[] = {
      {"ext4", "/dev/sda1", 8, 1, platform::DRIVE_FIXED},
      {"ext4", "/dev/sda", 8, 0, platform::DRIVE_FIXED},
      {"vfat", "/dev/sdb1", 8, 17, platform::DRIVE_REMOVABLE},
      {"exfat", "/dev/sdb", 8, 16, platform::DRIVE_REMOVABLE},
      {"xfs", "/dev/nvme0n1p1", 259, 1, platform::DRIVE_FIXED},
      {"ext4", "/dev/sr0", 11, 0, platform::DRIVE_CDROM},
      {"udf", "/dev/sdb1", 8, 17, platform::DRIVE_CDROM},
      {"iso9660", "/dev/loop0", 7, 0, platform::DRIVE_CDROM},
      {"ext4", "/dev/zram0", 252, 0, platform::DRIVE_RAMDISK},
      {"tmpfs", "tmpfs", 0, 40, platform::DRIVE_RAMDISK},
      {"ramfs", "ramfs", 0, 41, platform::DRIVE_RAMDISK},
      {"nfs4", "server:/export", 0, 50, platform::DRIVE_REMOTE},
      {"cifs", "//nas/share", 0, 51, platform::DRIVE_REMOTE},
      {"fuse.sshfs", "ola@host:/", 0, 52, platform::DRIVE_REMOTE},
      {"ext4", "/dev/unknown", 8, 99, platform::DRIVE_FIXED},
      {"zfs", "rpool/home", 0, 60, platform::DRIVE_FIXED},
  };
  for (const Case& c : cases) {
    MountEntry m;
    m.MountPoint = "/mnt/x";
    m.FsType = c.fsType;
    m.Source = c.source;
    m.Major = c.major;
    m.Minor = c.minor;
    // `root_` takes the place of "/sys", so the machine's own disks have no say in the result.
    EXPECT_EQ(platform::DriveTypeOfMount(m, root_), c.expected) << c.fsType << " " << c.source;
  }
}

TEST(DriveType, SeamAnswersAndNonDrivesHaveNoRoot) {
  {
    // Type and label are replaced too, so the answers for "/media/usb/" need no such drive to
    // exist.
    platform::DriveOverrides overrides = DriveListOf({"/", "/media/usb/"});
    overrides.DriveType = [](const std::string& root) {
      return root == "/media/usb/" ? platform::DRIVE_REMOVABLE : platform::DRIVE_FIXED;
    };
    // The return value, not the text, tells whether there is a label: for the USB drive the text
    // is emptied and false returned.
    overrides.VolumeLabel = [](const std::string& root, std::string& label) {
      label = root == "/" ? "System" : "";
      return root == "/";
    };
    DriveOverridesGuard guard(std::move(overrides));
    EXPECT_EQ(platform::GetDriveType("/media/usb/"), platform::DRIVE_REMOVABLE);
    EXPECT_EQ(platform::GetDriveType("/"), platform::DRIVE_FIXED);
    // Starts with a text of its own, so that the check below shows it was really written.
    std::string label = "old";
    EXPECT_TRUE(platform::GetVolumeLabel("/", label));
    EXPECT_EQ(label, "System");
    EXPECT_FALSE(platform::GetVolumeLabel("/media/usb/", label));
  }
  // Without a seam: a directory that is no drive root has none. The table is read first, as the
  // program reads its drive list at start; type and label are then those kept with it.
  platform::LogicalDrives();
  // Labels are read on other threads after the table; without the wait the last check could ask
  // for the label of "/" too early.
  ASSERT_TRUE(platform::WaitForDriveLabels(std::chrono::seconds(30)));
  testsupport::TempTree tree;
  const std::string& dir = tree.Path();
  // The directory exists, but it is no mount point in the table. The missing directory below gets
  // the same answer.
  EXPECT_EQ(platform::GetDriveType(dir), platform::DRIVE_NO_ROOT_DIR);
  std::string label = "old";
  EXPECT_FALSE(platform::GetVolumeLabel(dir, label));
  EXPECT_EQ(platform::GetDriveType("/no/such/dir/"), platform::DRIVE_NO_ROOT_DIR);
  // "/" is a drive on every machine; its type and label can be asked.
  const int rootType = platform::GetDriveType("/");
  // The actual type depends on the machine, so only the two answers that would mean "not known as
  // a drive" are ruled out.
  EXPECT_NE(rootType, platform::DRIVE_NO_ROOT_DIR);
  EXPECT_NE(rootType, platform::DRIVE_UNKNOWN);
  EXPECT_TRUE(platform::GetVolumeLabel("/", label));
}

}  // namespace

// A mount table with "/", a local disk mounted on the tree's "data", a share whose server is gone
// on "share" (no such directory even) and, when `withUsb`, a second disk on "usb".
std::string TableOf(const testsupport::TempTree& tree, bool withUsb) {
  // The mount points use the tree's real path, so "data" and "usb" can be opened while the device
  // numbers are made up. `tree / "data"` is worked out before the + signs around it.
  std::string table =
      "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 21 8:2 / " +
      tree / "data" +
      " rw,relatime shared:2 - ext4 /dev/sda2 rw\n"
      "31 21 0:60 / " +
      tree / "share" + " rw,relatime shared:3 - nfs4 server:/export rw\n";
  // The row is added at the end, so the new drive comes last in the expected lists.
  if (withUsb) table += "32 21 8:17 / " + tree / "usb" + " rw shared:4 - vfat /dev/sdb1 rw\n";
  return table;
}

// Labels are read on disk threads: the test waits for them and counts under a lock.
TEST(DriveFacts, TypeAndLabelAreReadOnceForEachStateOfTheMountTable) {
  testsupport::TempTree tree;
  tree.Dir("data");
  tree.Dir("usb");
  // The table's lambda refers to this variable, so setting it changes what the next read of the
  // table gives.
  bool withUsb = false;
  std::mutex mutex;
  // `opened` is emptied between the two halves to count each table state by itself; `all` keeps
  // every name for the check at the end.
  std::vector<std::string> opened, all;
  // The observer may be called from several disk threads at once, hence the lock. The names are
  // copied into strings, because a view need not outlive the call.
  platform::SetOpenObserver([&](std::string_view name) {
    std::lock_guard<std::mutex> lock(mutex);
    opened.emplace_back(name);
    all.emplace_back(name);
  });
  // Made after the tree and the flag that its lambda refers to, so it is destroyed first and the
  // overrides are gone before they are.
  DriveOverridesGuard guard({.MountInfo = [&] { return TableOf(tree, withUsb); }});
  const std::string data = tree / "data/", share = tree / "share/", usb = tree / "usb/";
  // Every drive's type and label, asked as often as a repaint would.
  const auto askAll = [&](int times) {
    for (int i = 0; i < times; ++i) {
      // Each round reads the table again through LogicalDrives; an unchanged table must not lead
      // to new label reads.
      for (const std::string& drive : platform::LogicalDrives()) {
        std::string label;
        platform::GetDriveType(drive);
        platform::GetVolumeLabel(drive, label);
      }
      // The label reads of this round have ended before the next begins, so the counts taken
      // afterwards are final. A failed ASSERT leaves only the lambda, not the test.
      ASSERT_TRUE(platform::WaitForDriveLabels(std::chrono::seconds(30)));
    }
  };
  const auto timesOpened = [&](const std::string& name) {
    // Takes the same lock as the observer, since a disk thread could be adding to the list.
    std::lock_guard<std::mutex> lock(mutex);
    return std::count(opened.begin(), opened.end(), name);
  };

  askAll(3);
  EXPECT_EQ(platform::LogicalDrives(), (Drives{"/", data, share}));
  // Three rounds asked for the label three times, yet the drive was opened once.
  EXPECT_EQ(timesOpened("/"), 1);
  EXPECT_EQ(timesOpened(data), 1);
  // The type "nfs4" is enough for this answer, so the missing server need not be asked.
  EXPECT_EQ(platform::GetDriveType(share), platform::DRIVE_REMOTE);
  std::string label = "old";
  // A share's label counts as known and empty: the call succeeds and replaces "old" with "".
  EXPECT_TRUE(platform::GetVolumeLabel(share, label));
  EXPECT_EQ(label, "");

  {
    // The lock is held only in this block. Kept during askAll, it would block the observer on the
    // disk threads, and the wait for the labels could not finish.
    std::lock_guard<std::mutex> lock(mutex);
    opened.clear();
  }
  withUsb = true;  // a disk is plugged in: the table changes, and each drive is read again
  askAll(3);
  EXPECT_EQ(platform::LogicalDrives(), (Drives{"/", data, share, usb}));
  // Counted since the list was emptied, so "data" has been opened twice over the whole test: once
  // for each state of the table.
  EXPECT_EQ(timesOpened(data), 1);
  EXPECT_EQ(timesOpened(usb), 1);
  // The observer refers to local variables and must be gone before they are. With it removed,
  // `all` is read without the lock.
  platform::SetOpenObserver({});
  // The share was never opened, not even to be listed as a drive.
  for (const std::string& name : all) EXPECT_EQ(name.find("share"), std::string::npos) << name;
}

// The drive list and the directory list ask a drive's type and label while they paint: the
// answers come from the table as last read, and asking them neither reads a changed table nor
// starts a label read. A caller that reads the table (LogicalDrives here) sees the change.
TEST(DriveFacts, PaintingAsksTheTableAsLastReadAndStartsNoLabelRead) {
  testsupport::TempTree tree;
  tree.Dir("data");
  tree.Dir("usb");
  bool withUsb = false;
  // Only the mount table is replaced; drive list, types and labels are worked out from it by the
  // real code.
  DriveOverridesGuard guard({.MountInfo = [&] { return TableOf(tree, withUsb); }});
  const std::string data = tree / "data/", share = tree / "share/", usb = tree / "usb/";
  // This call reads the table and starts the label reads; what painting sees further down is the
  // state kept from here.
  ASSERT_EQ(platform::LogicalDrives(), (Drives{"/", data, share}));
  ASSERT_TRUE(platform::WaitForDriveLabels(std::chrono::seconds(30)));
  const int callsOut = platform::DiskCallsOut();  // only fewer once those reads have ended

  // A label read of "data" from now on waits on its disk thread, counted among the calls out.
  testsupport::HeldOpening held(data);
  withUsb = true;  // a disk is plugged in
  std::string label;
  for (int paint = 0; paint < 3; ++paint) {
    // "usb" is asked for too, although the table as last read does not hold it: a lookup that
    // misses must not set off a new read either.
    for (const std::string& drive : {std::string("/"), data, share, usb}) {
      platform::GetDriveType(drive);
      platform::GetVolumeLabel(drive, label);
    }
  }
  // The changed table already has this drive, but nobody has read it since, so the old answer
  // stands.
  EXPECT_EQ(platform::GetDriveType(usb), platform::DRIVE_NO_ROOT_DIR);
  EXPECT_FALSE(platform::GetVolumeLabel(usb, label));
  EXPECT_EQ(platform::GetDriveType(share), platform::DRIVE_REMOTE);
  // Device 8:2 can be any kind of disk on the machine running the test, so the exact type is left
  // open.
  EXPECT_NE(platform::GetDriveType(data), platform::DRIVE_NO_ROOT_DIR);
  EXPECT_TRUE(platform::GetVolumeLabel(data, label)) << "the label kept with the table";
  EXPECT_LE(platform::DiskCallsOut(), callsOut) << "painting started label reads";
  for (const std::string& root : {std::string("/"), data, usb})
    EXPECT_EQ(held.Opened(root), 0) << "painting opened " << root;

  // The first call since the change that reads the table: it finds "usb" and starts the label
  // reads for the new state.
  EXPECT_EQ(platform::LogicalDrives(), (Drives{"/", data, share, usb}));
  // The type is there at once, while the label has to wait for its disk thread.
  EXPECT_NE(platform::GetDriveType(usb), platform::DRIVE_NO_ROOT_DIR);
  // The label known from the former table is not carried over, even though the row for "data" is
  // unchanged.
  EXPECT_FALSE(platform::GetVolumeLabel(data, label)) << "the new table's label is being read";
  EXPECT_GE(platform::DiskCallsOut(), 1) << "the read of data, held";
  // Must come before the wait: the read of "data" cannot end while it is held, and the wait would
  // run out after its 30 seconds.
  held.Release();
  ASSERT_TRUE(platform::WaitForDriveLabels(std::chrono::seconds(30)));
  EXPECT_TRUE(platform::GetVolumeLabel(data, label));
  EXPECT_TRUE(platform::GetVolumeLabel(usb, label));
  // Painting opened nothing and the new table led to one read for each local drive, which makes
  // exactly 1. The share is not in this list, as its label is known without opening it.
  for (const std::string& root : {std::string("/"), data, usb})
    EXPECT_EQ(held.Opened(root), 1) << root;
}
