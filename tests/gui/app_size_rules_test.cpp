// The two sizes a report shows: the listed size by default, and the space taken on disk once
// "Rozmiar na dysku" is checked, in the header, the share, the pie, the grid, the bars and their
// size lines, each checked against what the test wrote (listed) and against du -s -B1 -x (on
// disk); a file of several hard links counts once in a figure.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/SizeText.h"
#include "gui/app_panes_support.h"
#include "support/ChildProcess.h"

namespace apptest {
namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
constexpr std::int64_t kCapacity = std::int64_t{1} << 40;
constexpr std::int64_t kImage = 100 * kMiB;  // sparse, with 64 KiB written
constexpr std::int64_t kData = 200000;       // one file under three names
constexpr int kTinyFiles = 40;               // of 5 bytes each

// What du -s -B1 -x gives for `dir`: its blocks on disk, each inode once, its directories'
// included.
std::int64_t DuOnDisk(const std::string& dir) {
  const auto du = testsupport::RunCommand({"du", "-s", "-B1", "-x", dir});
  if (!du || du->Status != 0) {
    ADD_FAILURE() << "du failed for " << dir;
    return -1;
  }
  return std::stoll(du->Out);
}

struct Row {
  std::string Name;
  std::int64_t Bytes;
};

class SizeRulesTest : public PanesTest {
 protected:
  // target/ with an empty file of its own and the subdirectories "empty", "links" (a file of
  // 200,000 bytes under two names), "sparse" (a 100 MiB image with 64 KiB written) and "tiny"
  // (40 files of 5 bytes and a third name of the links' file); measured with all three panes.
  void StartWithTheTree() {
    const std::string dir = tree.Dir("drive/start");
    target = dir + "target/";
    tree.File("drive/start/target/own", 5);
    tree.Dir("drive/start/target/empty");
    tree.File("drive/start/target/links/data", kData);
    tree.HardLink("drive/start/target/links/data2", "drive/start/target/links/data");
    tree.HardLink("drive/start/target/tiny/data3", "drive/start/target/links/data");
    for (int i = 0; i < kTinyFiles; ++i)
      tree.File("drive/start/target/tiny/f" + std::to_string(i), 5);
    tree.Sparse("drive/start/target/sparse/image", kImage);
    const int fd = ::open((target + "sparse/image").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string written(64 * 1024, 'x');
    ASSERT_EQ(::pwrite(fd, written.data(), written.size(), 3 * kMiB),
              static_cast<ssize_t>(written.size()));
    ASSERT_EQ(::fsync(fd), 0);  // so that its blocks are allocated before du counts them
    ::close(fd);
    SetDiskSpace(kCapacity, kCapacity / 2);
    Start(dir);
    Form1->ListBox1->SetItemIndex(Form1->ListBox1->FindExact("target"));
    ShowPanes(true, true, true);
  }

  // What the window shows for the target and each row, against `total` and `rows` (in name
  // order).
  void ExpectShown(std::int64_t total, const std::vector<Row>& rows) {
    EXPECT_EQ(Form1->Label9->Caption(), Form1->FormatSize(total));
    EXPECT_EQ(Form1->Label14->Caption(), std::to_string(1 + 2 + kTinyFiles + 1 + 1));
    EXPECT_EQ(Form1->Label16->Caption(), "4");
    const long double share = static_cast<long double>(total) * 100 / kCapacity;
    EXPECT_EQ(Form1->Label11->Caption(), ShareText(share, ".") + " %");
    ASSERT_EQ(Form1->Series1->Count(), 2);
    EXPECT_EQ(Form1->Series1->PieValue(0), static_cast<double>(total));
    EXPECT_EQ(Form1->Series1->PieValue(1), static_cast<double>(kCapacity - total));
    ASSERT_EQ(Form1->StringGrid1->RowCount(), static_cast<int>(rows.size()) + 1);
    ASSERT_EQ(Form1->Series2->Count(), static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      SCOPED_TRACE(rows[i].Name);
      EXPECT_EQ(Form1->StringGrid1->Cells(0, row), rows[i].Name);
      EXPECT_EQ(Form1->StringGrid1->Cells(1, row), Form1->FormatSize(rows[i].Bytes));
      EXPECT_EQ(Form1->Series2->Labels(static_cast<int>(i)), rows[i].Name);
      EXPECT_EQ(Form1->Series2->XValue(static_cast<int>(i)), static_cast<double>(rows[i].Bytes));
      EXPECT_EQ(Form1->BarSizeText(static_cast<int>(i)),
                Form1->FormatSize(rows[i].Bytes) + " (" + std::to_string(rows[i].Bytes) + " b)");
    }
  }

  std::string target;
};

TEST_F(SizeRulesTest, ListedSizesByDefaultAndTheSizeOnDiskOnceChecked) {
  StartWithTheTree();
  CountReports();
  // Listed: what the test wrote, the file of three names once in the total and once in each
  // subdirectory that holds one of them.
  EXPECT_EQ(Form1->ShownSizes(), SizeRule::Listed);
  ExpectShown(
      5 + kData + kImage + kTinyFiles * 5,
      {{"empty", 0}, {"links", kData}, {"sparse", kImage}, {"tiny", kTinyFiles * 5 + kData}});

  // On disk: what du counts, for the target and for each subdirectory alone.
  Choose(Form1->Rozmiarnadysku1);
  EXPECT_TRUE(Form1->Rozmiarnadysku1->Checked());
  EXPECT_EQ(reports, 1) << "the item measures again, as the pane items do";
  EXPECT_EQ(Form1->ShownSizes(), SizeRule::OnDisk);
  std::vector<Row> onDisk;
  for (const char* name : {"empty", "links", "sparse", "tiny"})
    onDisk.push_back({name, DuOnDisk(target + name)});
  ExpectShown(DuOnDisk(target), onDisk);
  EXPECT_LT(onDisk[2].Bytes, kImage / 100) << "the image takes what is written of it";
  EXPECT_GT(onDisk[3].Bytes, kTinyFiles * 5 + kData) << "each tiny file takes a whole block";

  // Largest first is another order on disk than listed.
  Form1->StringGrid1->ClickFixedCell(1);
  QApplication::processEvents();
  EXPECT_EQ(Form1->StringGrid1->Cells(0, 1), "tiny");
  EXPECT_EQ(Form1->Series2->Labels(0), "tiny");

  Choose(Form1->Rozmiarnadysku1);
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(Form1->StringGrid1->Cells(0, 1), "sparse") << "listed, the image is the largest";
  EXPECT_EQ(Form1->Label9->Caption(), Form1->FormatSize(5 + kData + kImage + kTinyFiles * 5));
  EXPECT_TRUE(exceptions.empty());
}

// The size on disk for a person to look at: the header, the pie, the grid and the bars.
TEST_F(SizeRulesTest, TheSizeOnDiskForLookingAt) {
  StartWithTheTree();
  SaveForViewing(Grab(Form1), "app_listed.png");
  Choose(Form1->Rozmiarnadysku1);
  SaveForViewing(Grab(Form1), "app_on_disk.png");
  EXPECT_EQ(Form1->Label9->Caption(), Form1->FormatSize(DuOnDisk(target)));
}

}  // namespace
}  // namespace apptest
