// The mount table read from its file: only the kernel's own table is read, within a size and a
// time bound. A machine whose table cannot be read (a named pipe that nobody writes, an endless
// device or a file of its own in its place) has "/" as its one drive, says so once in the log,
// and walks as before; so does the walk tool.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Drives.h"
#include "platform/MountInfoFile.h"
#include "platform/TreeWalk.h"
#include "platform/WalkFigures.h"
#include "support/ChildProcess.h"
#include "support/TempTree.h"

namespace {

using namespace std::chrono_literals;
using testsupport::TempTree;

// What the machine's table shows for "/": the parser finds it in what was read.
bool HasRoot(const std::string& table) {
  for (const platform::MountEntry& m : platform::ParseMountInfo(table))
    if (m.MountPoint == "/") return true;
  return false;
}

TEST(MountInfoFile, OnlyTheKernelsOwnTableIsOpened) {
  TempTree tree;
  tree.Fifo("fifo");
  tree.File("table", 10);
  const struct {
    std::string path;
    const char* why;  // empty: opened
  } cases[] = {
      {platform::kMountInfoPath, ""},
      {tree / "fifo", "it is a named pipe"},  // opening it would wait for a writer
      {"/dev/zero", "it is a character device"},
      {tree / "table", "it is no file of the proc file system"},
      {tree.Path(), "it is a directory"},
      {tree / "none", "No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string why;
    const int fd = platform::OpenMountInfoFile(c.path, why);
    EXPECT_EQ(fd >= 0, std::string(c.why).empty()) << c.path;
    EXPECT_EQ(why, c.why) << c.path;
    if (fd >= 0) close(fd);
  }
}

TEST(MountInfoFile, TheTableIsReadWholeFromItsStartAndAgain) {
  std::string why, text, again;
  const int fd = platform::OpenMountInfoFile(platform::kMountInfoPath, why);
  ASSERT_GE(fd, 0) << why;
  ASSERT_TRUE(platform::ReadMountInfoFile(fd, {}, text, why)) << why;
  EXPECT_TRUE(HasRoot(text));
  ASSERT_TRUE(platform::ReadMountInfoFile(fd, {}, again, why)) << why;
  EXPECT_TRUE(HasRoot(again));
  close(fd);
  const std::optional<std::string> whole = platform::ReadMountInfoText();
  ASSERT_TRUE(whole.has_value());
  EXPECT_TRUE(HasRoot(*whole));
}

// Whatever the descriptor gives, the read ends: at the size bound (holding no more than one byte
// past it), at the time bound, or at once where nothing can be read yet.
TEST(MountInfoFile, AReadEndsAtItsBoundsOrWhenNothingIsThere) {
  const int zero = open("/dev/zero", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(zero, 0);
  std::string text = "old", why;
  EXPECT_FALSE(platform::ReadMountInfoFile(zero, {.MaxBytes = 1 << 20}, text, why));
  EXPECT_EQ(why, "it is larger than 1048576 bytes");
  EXPECT_EQ(text, "");
  EXPECT_FALSE(platform::ReadMountInfoFile(zero, {.MaxBytes = std::size_t{1} << 40, .MaxTime = 0ms},
                                           text, why));
  EXPECT_EQ(why, "it was not read within 0 ms");
  close(zero);

  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK), 0);
  EXPECT_FALSE(platform::ReadMountInfoFile(pipeFds[0], {}, text, why));  // nobody writes
  EXPECT_EQ(why, "it has nothing to read");
  ASSERT_EQ(write(pipeFds[1], "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n", 35), 35);
  close(pipeFds[1]);
  EXPECT_TRUE(platform::ReadMountInfoFile(pipeFds[0], {}, text, why)) << why;
  EXPECT_TRUE(HasRoot(text));
  close(pipeFds[0]);

  // The machine's own table, at a bound just below its size and at its size.
  const std::optional<std::string> table = platform::ReadMountInfoText();
  ASSERT_TRUE(table.has_value());
  const std::string path = platform::kMountInfoPath;
  const int fd = platform::OpenMountInfoFile(path, why);
  ASSERT_GE(fd, 0) << why;
  // Another table is read if the machine mounts meanwhile: the bound is taken generously.
  EXPECT_FALSE(platform::ReadMountInfoFile(fd, {.MaxBytes = table->size() / 2}, text, why));
  EXPECT_TRUE(platform::ReadMountInfoFile(fd, {.MaxBytes = table->size() * 2}, text, why)) << why;
  close(fd);
}

// The stand-ins that a hostile or broken machine puts where the table should be.
struct StandIn {
  const char* name;
  bool endless;  // read whole, it would take all the memory there is
};
const StandIn kStandIns[] = {{"fifo", false}, {"zero", true}, {"file", false}};
void PrintTo(const StandIn& standIn, std::ostream* out) {
  *out << standIn.name;
}

// Prepares a child to run with the stand-in `name` of the tree in place of its mount table.
bool ReplaceTableWith(const TempTree& tree, const StandIn& standIn) {
  const std::string file = std::string(standIn.name) == "zero" ? "/dev/zero" : tree / standIn.name;
  setenv("VARNELO_TABLE_STAND_IN", standIn.name, 1);
  return testsupport::ReplaceOwnMountTable(file, standIn.endless);
}

// A tree of two files in two directories, as the walk tool prints it.
constexpr const char* kWalkedTree = "110 2 2\n";
void MakeWalkedTree(const TempTree& tree) {
  tree.File("walked/a/f", 100);
  tree.File("walked/b/g", 10);
}

class HostileMountTable : public ::testing::TestWithParam<StandIn> {
 protected:
  void SetUp() override {
    tree.Fifo("fifo");
    tree.File("file", 0);
    // A table that names a disk, as the kernel's would: not the kernel's, so not read.
    const std::string table =
        "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "22 21 8:2 / " +
        tree.Dir("disk") + " rw - ext4 /dev/sda2 rw\n";
    const int fd = open((tree / "file").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, table.data(), table.size()), static_cast<ssize_t>(table.size()));
    close(fd);
    MakeWalkedTree(tree);
    // Whether this machine lets a child put a file in place of its table at all.
    const auto allowed = testsupport::RunInChild(
        [this] { return testsupport::ReplaceOwnMountTable(tree / "file") ? "yes" : "no"; });
    if (allowed != "yes") GTEST_SKIP() << "no mounts of a child's own over its mount table here";
  }

  TempTree tree;
};

// In a fresh process, so that its first read of the table is the stand-in's; within 20 s, so
// that a read that waits for ever fails the test instead of hanging it.
TEST_P(HostileMountTable, LeavesRootAsTheOneDriveAndTheWalkAnswers) {
  EXPECT_TRUE(testsupport::RunTestCopyWithin(20s,
                                             "HostileMountTableChild.DISABLED_RootIsTheOneDrive",
                                             [this] { return ReplaceTableWith(tree, GetParam()); }))
      << GetParam().name;
}

TEST_P(HostileMountTable, TheWalkToolAnswers) {
  EXPECT_EQ(testsupport::RunProgramWithin(20s, {VARNELO_WALK_PROGRAM, tree / "walked"},
                                          [this] { return ReplaceTableWith(tree, GetParam()); }),
            kWalkedTree)
      << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(StandIns, HostileMountTable, ::testing::ValuesIn(kStandIns),
                         [](const ::testing::TestParamInfo<StandIn>& param) {
                           return std::string(param.param.name);
                         });

// A machine of many mounts: 5,000 bind mounts of one directory, in mounts of a fresh copy's own
// (on a file system in memory that goes with them).
constexpr int kManyMounts = 5000;

TEST(MountTable, FiveThousandMountsAreRead) {
  TempTree tree;
  const auto allowed = testsupport::RunInChild(
      [] { return testsupport::EnterPrivateMountNamespace() ? "yes" : "no"; });
  if (allowed != "yes") GTEST_SKIP() << "no mounts of a child's own here";
  EXPECT_TRUE(testsupport::RunTestCopyWithin(120s, "ManyMountsChild.DISABLED_AreAllKnown", [&] {
    const std::string dir = tree.Path();
    if (!testsupport::EnterPrivateMountNamespace() ||
        mount("varnelo-test", dir.c_str(), "tmpfs", 0, "mode=0755") != 0 ||
        mkdir((dir + "source").c_str(), 0755) != 0)
      return false;
    for (int i = 0; i < kManyMounts; ++i) {
      const std::string point = dir + "m" + std::to_string(i);
      if (mkdir(point.c_str(), 0755) != 0 ||
          mount((dir + "source").c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    }
    setenv("VARNELO_MANY_MOUNTS", dir.c_str(), 1);
    return true;
  }));
}

// Run only by the test above, in a fresh process with the mounts it made.
TEST(ManyMountsChild, DISABLED_AreAllKnown) {
  const char* dir = std::getenv("VARNELO_MANY_MOUNTS");
  ASSERT_NE(dir, nullptr);
  const std::optional<std::string> table = platform::ReadMountInfoText();
  ASSERT_TRUE(table.has_value());
  EXPECT_GT(platform::ParseMountInfo(*table).size(), static_cast<std::size_t>(kManyMounts));
  EXPECT_EQ(platform::LogicalDrives().front(), "/");
  for (int i : {0, kManyMounts / 2, kManyMounts - 1}) {
    const std::string point = std::string(dir) + "m" + std::to_string(i) + "/";
    struct statx sx;
    ASSERT_EQ(statx(AT_FDCWD, point.c_str(), 0, STATX_MNT_ID, &sx), 0) << point;
    ASSERT_TRUE(sx.stx_mask & STATX_MNT_ID);
    EXPECT_EQ(platform::MountIdOf(point), sx.stx_mnt_id) << point;
    EXPECT_EQ(platform::MountIdOf(point + "below/"), sx.stx_mnt_id) << point;
  }
}

// The log's lines of the mount table's category.
std::mutex g_logMutex;
std::vector<std::string> g_logged;

void KeepMountLines(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (context.category == nullptr || std::string(context.category) != "platform.mounts") return;
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_logged.push_back(std::string(type == QtWarningMsg ? "warning: " : "other: ") +
                     message.toStdString());
}

// Run only by the test above, in a fresh process whose table is a stand-in.
TEST(HostileMountTableChild, DISABLED_RootIsTheOneDrive) {
  const char* standIn = std::getenv("VARNELO_TABLE_STAND_IN");
  ASSERT_NE(standIn, nullptr);
  qInstallMessageHandler(KeepMountLines);
  TempTree tree;
  MakeWalkedTree(tree);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(platform::LogicalDrives(), std::vector<std::string>{"/"});
    EXPECT_EQ(platform::MountIdOf(tree.Path()), 0u);
    EXPECT_TRUE(platform::IsDriveRoot("/"));
    EXPECT_EQ(platform::DrivePart(tree.Path()), "");
  }
  EXPECT_TRUE(platform::WaitForDriveLabels(5s));
  EXPECT_EQ(platform::ReadMountInfoText(), std::nullopt);

  platform::WalkFigures totals;
  platform::WalkTree(tree / "walked/", totals, {});
  EXPECT_EQ(totals.Bytes, 110);
  EXPECT_EQ(totals.Files, 2);
  EXPECT_EQ(totals.Dirs, 2);

  std::lock_guard<std::mutex> lock(g_logMutex);
  ASSERT_EQ(g_logged.size(), 1u) << standIn;
  EXPECT_EQ(g_logged[0].rfind("warning: the mount table /proc/self/mountinfo cannot be read (", 0),
            0u)
      << g_logged[0];
  EXPECT_NE(g_logged[0].find("\"/\" is the one drive"), std::string::npos) << g_logged[0];
}

}  // namespace
