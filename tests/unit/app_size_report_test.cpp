// The size report's engine without a window: the drive queries, the target's totals, the
// subdirectories in the list's order with their own sizes from the same walk, and stopping when
// told to.
#include "app/SizeReport.h"

#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Drives.h"
#include "support/ChildProcess.h"
#include "support/ScopedHome.h"
#include "support/TempTree.h"
#include "support/TotalsText.h"
#include "vcl/Classes.h"
#include "vcl/Control.h"

namespace {

// Records the walks of the engine; optionally acts at each.
class WalkLog {
 public:
  // The hook holds a pointer to this log, so the log must stay in place while a report is
  // measured.
  explicit WalkLog(std::function<void(const std::string&)> also = {}) : also_(std::move(also)) {
    SetWalkHook([this](const std::string& path) {
      {
        // The lock covers only the list and is released before `also_` runs, so that action may
        // itself ask for Paths().
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.push_back(path);
      }
      if (also_) also_(path);
    });
  }
  // An empty hook takes over, so that no later walk reaches a log that is gone.
  ~WalkLog() { SetWalkHook({}); }
  std::vector<std::string> Paths() const {
    // Gives a copy made under the lock, which the caller can read while walks are still being
    // added.
    std::lock_guard<std::mutex> lock(mutex_);
    return paths_;
  }

 private:
  std::function<void(const std::string&)> also_;
  mutable std::mutex mutex_;
  std::vector<std::string> paths_;
};

// The tree under target/ holds 1000 + 10 + 20 + 5 + 1536 = 2571 bytes in 5 files, and 4
// directories: beta, Alpha, Alpha/deep and gamma. The target itself is not counted. The tests
// below rest on these numbers.
class SizeReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.File("target/top", 1000);
    tree.File("target/beta/f", 10);
    tree.File("target/Alpha/f", 20);
    tree.File("target/Alpha/deep/g", 5);
    tree.File("target/gamma/f", 1536);
    target = tree.Path() + "target/";
    // The two queries answer with fixed values and note their arguments in `asked`, so no result
    // depends on the real disk. They hold a pointer to the fixture, which is why TearDown takes
    // them out again.
    platform::SetDriveOverrides(
        {.Drives = {},
         .DriveType = {},
         .VolumeLabel = {},
         .Capacity =
             [this](int number, const std::string& dir) {
               asked.push_back("size " + std::to_string(number) + " " + dir);
               return std::int64_t{8000};
             },
         .FreeSpace =
             [this](int number, const std::string& dir) {
               asked.push_back("free " + std::to_string(number) + " " + dir);
               return std::int64_t{-1};
             }});
  }
  void TearDown() override { platform::SetDriveOverrides({}); }

  testsupport::TempTree tree;
  std::string target;
  std::vector<std::string> asked;
};

TEST_F(SizeReportTest, MeasuresTheTargetAndEachSubdirectoryInTheListsOrder) {
  WalkLog walks;
  const SizeReport report = MeasureSizeReport({target, 7, true});
  // Each query is made once, capacity first, with the drive number and the directory as the
  // request gave them.
  EXPECT_EQ(asked, (std::vector<std::string>{"size 7 " + target, "free 7 " + target}));
  EXPECT_EQ(report.Capacity, 8000);
  EXPECT_EQ(report.FreeSpace, -1) << "a failed query passes through";
  EXPECT_EQ(report.Totals.Bytes, 2571);
  EXPECT_EQ(report.Totals.Files, 5);
  EXPECT_EQ(report.Totals.Dirs, 4);
  ASSERT_EQ(report.Subdirs.size(), 3u);
  const std::vector<std::string> names = {"Alpha", "beta", "gamma"};
  // Alpha's 25 includes the 5 bytes in its subdirectory deep. The three add up to 1571; the 1000
  // bytes of the file top lie directly in the target and show only in its total.
  const std::vector<std::int64_t> bytes = {25, 10, 1536};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(report.Subdirs[i].Name, names[i]);
    EXPECT_EQ(report.Subdirs[i].Totals.Bytes, bytes[i]) << names[i];
  }
  EXPECT_EQ(walks.Paths(), std::vector<std::string>{target}) << "one walk of the target";
}

// What each row of the grid shows beside its name is decided here, off the window's thread.
TEST_F(SizeReportTest, EachSubdirectoryComesWithItsIcon) {
  // Declared outside the block so that HOME is back to its old value before the checks: the icons
  // were settled during the measuring and do not change with it.
  SizeReport report;
  {
    const testsupport::ScopedHome home(target + "beta");
    report = MeasureSizeReport({target, 0, true});
  }
  ASSERT_EQ(report.Subdirs.size(), 3u);
  EXPECT_EQ(report.Subdirs[0].Icon, platform::IconKind::Folder);  // Alpha
  EXPECT_EQ(report.Subdirs[1].Icon, platform::IconKind::Home);    // beta, the home directory
  EXPECT_EQ(report.Subdirs[2].Icon, platform::IconKind::Folder);  // gamma
}

// The last field of the request turns the subdirectories off; the target's totals are the same as
// with them.
TEST_F(SizeReportTest, WithoutTheGridAndTheBarsNoSubdirectoryIsMeasured) {
  WalkLog walks;
  const SizeReport report = MeasureSizeReport({target, 0, false});
  EXPECT_EQ(report.Totals.Bytes, 2571);
  EXPECT_TRUE(report.Subdirs.empty());
  EXPECT_EQ(walks.Paths(), std::vector<std::string>{target});
}

// A missing directory is no error here: it gives the same zeros as an empty one, without an
// exception.
TEST_F(SizeReportTest, AnEmptyOrMissingTargetGivesZerosAndNoSubdirectories) {
  tree.Dir("empty");
  for (const std::string& dir : {tree.Path() + "empty/", tree.Path() + "missing/"}) {
    const SizeReport report = MeasureSizeReport({dir, 0, true});
    EXPECT_EQ(report.Totals.Bytes, 0) << dir;
    EXPECT_EQ(report.Totals.Files, 0) << dir;
    EXPECT_EQ(report.Totals.Dirs, 0) << dir;
    EXPECT_TRUE(report.Subdirs.empty()) << dir;
  }
}

// The flag is looked at before the first query, so neither the disk nor the tree is touched.
TEST_F(SizeReportTest, AReportToldToStopBeforehandWalksNothing) {
  WalkLog walks;
  const std::atomic<bool> cancel{true};
  const SizeReport report = MeasureSizeReport({target, 0, true}, &cancel);
  EXPECT_TRUE(walks.Paths().empty());
  EXPECT_TRUE(asked.empty()) << "the disk is not asked once told to stop";
  EXPECT_EQ(report.Totals.Bytes, 0);
  EXPECT_TRUE(report.Subdirs.empty());
}

TEST_F(SizeReportTest, AReportToldToStopDuringTheTargetsWalkMeasuresNoSubdirectory) {
  std::atomic<bool> cancel{false};
  // The flag turns true from inside the walk hook, after the measuring has begun. The totals are
  // left unchecked, as the test promises nothing about a walk that was cut short.
  WalkLog walks([&cancel](const std::string&) { cancel = true; });
  const SizeReport report = MeasureSizeReport({target, 0, true}, &cancel);
  EXPECT_EQ(walks.Paths(), std::vector<std::string>{target});
  EXPECT_TRUE(report.Subdirs.empty());
}

TEST_F(SizeReportTest, AFailingQueryEndsTheMeasuringWithItsException) {
  // Takes the place of the queries from SetUp. The log staying empty shows that the capacity is
  // asked before any walk, and the exception reaches the caller as it was thrown.
  platform::SetDriveOverrides(
      {.Drives = {},
       .DriveType = {},
       .VolumeLabel = {},
       .Capacity = [](int, const std::string&) -> std::int64_t { throw Exception("Brak pamięci"); },
       .FreeSpace = {}});
  WalkLog walks;
  EXPECT_THROW(MeasureSizeReport({target, 0, true}), Exception);
  EXPECT_TRUE(walks.Paths().empty());
}

TEST_F(SizeReportTest, SubdirectoryNamesAreTheDirectoriesOnlyWithoutDotEntries) {
  tree.Dir("target/.hidden");
  std::vector<std::string> names = SubdirectoryNames(target);
  // Sorted here so that the check does not rest on the order of the listing. A hidden directory
  // counts like any other, while the file top, "." and ".." are left out.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "Alpha", "beta", "gamma"}));
  EXPECT_TRUE(SubdirectoryNames(tree.Path() + "missing/").empty());
}

// The figures as the report took them before it walked once: the target, then each subdirectory
// of the sorted listing by itself. "total|name bytes|...".
std::string FiguresOfSeparateWalks(const std::string& target) {
  platform::WalkFigures totals;
  SumDirectory(target, totals);
  // The names are sorted by the same kind of list the program's classes offer, which gives the
  // order that the report's rows must match.
  TStringList names;
  for (const std::string& name : SubdirectoryNames(target)) names.Add(name);
  names.Sort();
  std::string out = testsupport::Text(totals);
  for (int i = 0; i < names.Count(); ++i) {
    // Fresh figures for every subdirectory, so that nothing carries over from the one before.
    platform::WalkFigures subdir;
    SumDirectory(target + names.Strings(i) + "/", subdir);
    out += "|" + names.Strings(i) + " " + std::to_string(subdir.Bytes);
  }
  return out;
}

// Puts a single measuring into the same form as the separate walks above, so the two can be
// compared as whole texts.
std::string FiguresOfTheReport(const std::string& target) {
  const SizeReport report = MeasureSizeReport({target, 0, true});
  std::string out = testsupport::Text(report.Totals);
  for (const SubdirSize& subdir : report.Subdirs)
    out += "|" + subdir.Name + " " + std::to_string(subdir.Totals.Bytes);
  return out;
}

// Nested directories with files at each level, names that differ only in case (the sort keeps
// them in the listing's order), links, parts that cannot be read and a mount point.
TEST(SizeReportOneWalk, GivesTheFiguresThatWalkingEachSubdirectoryGave) {
  testsupport::TempTree tree;
  for (const char* dir :
       {"t", "t/Alpha", "t/Alpha/deep", "t/Alpha/deep/deeper", "t/alpha", "t/ALPHA", "t/beta",
        "t/closed", "t/gamma", "t/gamma/open", "t/gamma/shut", "t/mnt"})
    tree.Dir(dir);
  tree.File("t/top", 1000);
  tree.File("t/Alpha/f", 20);
  tree.File("t/Alpha/deep/g", 5);
  tree.File("t/Alpha/deep/deeper/h", 6);
  tree.File("t/alpha/f", 30);
  tree.File("t/ALPHA/f", 40);
  tree.File("t/beta/f", 10);
  tree.Link("t/beta/to-alpha", "../Alpha");
  tree.Link("t/to-beta", "beta");
  tree.File("t/closed/f", 50);
  // Closed only after its file is in place, since a directory without permissions would refuse an
  // unprivileged user the new entry. The same goes for gamma/shut below.
  tree.Chmod("t/closed", 0);
  tree.File("t/gamma/open/f", 60);
  tree.File("t/gamma/shut/f", 70);
  tree.Chmod("t/gamma/shut", 0);
  const std::string target = tree / "t/";
  // The mounts and the change of user would hold for the whole process, so they happen in a child,
  // and only a text comes back.
  auto result = testsupport::RunInChild([&]() -> std::string {
    if (!testsupport::EnterPrivateMountNamespace() ||
        mount("varnelo-test", (target + "mnt").c_str(), "tmpfs", 0, nullptr) != 0)
      return "no mounts";
    // The order matters: mounting needs privileges, so the mount and its file come before the
    // change of user. The change is needed because root reads directories whatever their mode, and
    // "closed" would then not be closed.
    tree.File("t/mnt/f", 80);
    if (!testsupport::BecomeNobody()) return "cannot become nobody";
    return FiguresOfSeparateWalks(target) + "\n" + FiguresOfTheReport(target);
  });
  ASSERT_TRUE(result.has_value());
  if (*result == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
  const std::string separate = result->substr(0, result->find('\n'));
  // Both lines must be equal. A message without a line break, such as the one for a failed change
  // of user, fails here too, since it is not its own text twice.
  EXPECT_EQ(*result, separate + "\n" + separate);
  // Links are files of their own sizes (8 and 4 bytes); "closed" and "gamma/shut" add nothing.
  EXPECT_EQ(separate.substr(0, separate.find('|')),
            std::to_string(1000 + 20 + 5 + 6 + 30 + 40 + 10 + 8 + 4 + 60) + " 10 10");
  // beta has the 10 bytes of its file and 8 for the link text "../Alpha"; gamma has only the 60
  // from open. The closed directories still count among the 10 directories of the total, though
  // their contents do not.
  EXPECT_NE(separate.find("|beta 18|closed 0|gamma 60"), std::string::npos) << separate;
  // The mount point gets no row, and its 80 bytes are missing from the total above: a walk stays
  // on the file system it began on.
  EXPECT_EQ(separate.find("mnt"), std::string::npos) << separate;
}

}  // namespace
