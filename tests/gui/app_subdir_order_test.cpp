// The order of the subdirectories: a click on the grid's "Rozmiar" header puts the largest first,
// a second click the smallest first, a click on "Nazwa podkatalogu" name order again; the header
// shows it, the bars follow it, and it holds for the reports that follow.
#include <QHeaderView>

#include <string>
#include <vector>

#include "gui/app_panes_support.h"

namespace apptest {
namespace {

using Names = std::vector<std::string>;

class SubdirOrderTest : public PanesTest {
 protected:
  // "target" with the subdirectories a (100 bytes), b (3000), c (20) and d (3000), measured with
  // the grid and the bars.
  void StartWithGridAndBars() {
    const std::string dir = tree.Dir("drive/start");
    tree.File("drive/start/target/a/f", 100);
    tree.File("drive/start/target/b/f", 3000);
    tree.File("drive/start/target/c/f", 20);
    tree.File("drive/start/target/d/f", 3000);
    Start(dir);
    Select("target");
    ShowPanes(false, true, true);
  }
  static void Select(const std::string& name) {
    Form1->ListBox1->SetItemIndex(Form1->ListBox1->FindExact(name));
    ASSERT_GT(Form1->ListBox1->ItemIndex(), 0) << name;
  }

  // A user's click on a cell of the grid's header row.
  static void ClickHeader(int col) {
    TStringGrid* grid = Form1->StringGrid1;
    const TRect cell = grid->CellRect(col, 0);
    QWidget* header = grid->horizontalHeader()->viewport();
    QTest::mouseClick(header, Qt::LeftButton, {},
                      header->mapFrom(grid, QPoint((cell.Left + cell.Right) / 2, cell.Top + 5)));
    QApplication::processEvents();
  }

  static Names GridNames() {
    Names names;
    for (int row = 1; row < Form1->StringGrid1->RowCount(); ++row)
      names.push_back(Form1->StringGrid1->Cells(0, row));
    return names;
  }
  static Names GridSizes() {
    Names sizes;
    for (int row = 1; row < Form1->StringGrid1->RowCount(); ++row)
      sizes.push_back(Form1->StringGrid1->Cells(1, row));
    return sizes;
  }
  static Names BarNames() {
    Names names;
    for (int i = 0; i < Form1->Series2->Count(); ++i) names.push_back(Form1->Series2->Labels(i));
    return names;
  }
  // The grid's rows and the bars, top to bottom, in the order `names`, each bar as long as its
  // row's size.
  static void ExpectOrder(const Names& names) {
    EXPECT_EQ(GridNames(), names);
    EXPECT_EQ(BarNames(), names) << "the bars follow the grid";
    for (int i = 0; i < Form1->Series2->Count(); ++i) {
      EXPECT_EQ(Form1->FormatSize(static_cast<std::int64_t>(Form1->Series2->XValue(i))),
                Form1->StringGrid1->Cells(1, i + 1))
          << names[static_cast<std::size_t>(i)];
    }
  }
};

TEST_F(SubdirOrderTest, TheSizeHeaderSortsLargestThenSmallestFirstAndTheNameHeaderGoesBack) {
  StartWithGridAndBars();
  TStringGrid* grid = Form1->StringGrid1;
  ExpectOrder({"a", "b", "c", "d"});
  EXPECT_EQ(grid->SortColumn(), -1) << "name order, the default, shows no indicator";
  CountReports();

  ClickHeader(1);
  ExpectOrder({"b", "d", "a", "c"});  // b and d of equal size keep their order by name
  EXPECT_EQ(GridSizes(), (Names{"2.93 KB", "2.93 KB", "100.00 B", "20.00 B"}));
  EXPECT_EQ(grid->SortColumn(), 1);
  EXPECT_EQ(grid->SortOrder(), soDescending);
  EXPECT_EQ(Form1->SubdirsOrder(), SubdirOrder::LargestFirst);

  ClickHeader(1);
  ExpectOrder({"c", "a", "b", "d"});
  EXPECT_EQ(grid->SortOrder(), soAscending);

  ClickHeader(1);
  ExpectOrder({"b", "d", "a", "c"});
  ClickHeader(0);
  ExpectOrder({"a", "b", "c", "d"});
  EXPECT_EQ(grid->SortColumn(), -1);
  EXPECT_EQ(Form1->SubdirsOrder(), SubdirOrder::ByName);
  EXPECT_EQ(reports, 0) << "sorting puts the rows shown in order; it measures nothing";
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(SubdirOrderTest, TheOrderHoldsForTheNextReportsOfTheRun) {
  tree.File("drive/start/other/big/f", 9000);
  tree.File("drive/start/other/small/f", 9);
  StartWithGridAndBars();
  ClickHeader(1);
  ClickHeader(1);  // the smallest first
  // The tree changes under the window: the next report sorts by the new sizes.
  tree.File("drive/start/target/c/g", 5000);
  tree.Dir("drive/start/target/e");
  Form1->Pokarozmiarkatalogu1->Click();
  ExpectOrder({"e", "a", "b", "d", "c"});
  EXPECT_EQ(Form1->StringGrid1->SortOrder(), soAscending);
  // And so does a report of another directory, and one with the bars alone.
  Select("other");
  Form1->Pokarozmiarkatalogu1->Click();
  ExpectOrder({"small", "big"});
  ShowPanes(false, false, true);
  EXPECT_EQ(BarNames(), (Names{"small", "big"}));
}

// A sort keeps the grid's current row on the subdirectory it was on.
TEST_F(SubdirOrderTest, TheCurrentRowStaysOnItsSubdirectory) {
  StartWithGridAndBars();
  Form1->StringGrid1->SetRow(3);  // c
  ClickHeader(1);
  EXPECT_EQ(Form1->StringGrid1->Cells(0, Form1->StringGrid1->Row()), "c");
  EXPECT_EQ(Form1->StringGrid1->Row(), 4);
}

// The grid as a person sees it sorted by size, for looking at.
TEST_F(SubdirOrderTest, TheSortedGridForLookingAt) {
  StartWithGridAndBars();
  ClickHeader(1);
  const QImage image = Grab(Form1->Panel5);
  SaveForViewing(image, "app_grid_sorted.png");
  // The indicator stands in the size header's right half, in the header's white.
  const TRect size = Form1->StringGrid1->CellRect(1, 0);
  const QPoint origin = Form1->StringGrid1->mapTo(Form1->Panel5, QPoint(0, 0));
  int white = 0;
  for (int y = size.Top + 2; y < size.Bottom - 2; ++y)
    for (int x = size.Right - 20; x < size.Right - 2; ++x)
      if (Lightness(PixelAt(image, origin.x() + x, origin.y() + y)) > 200) ++white;
  EXPECT_GT(white, 3);
}

}  // namespace
}  // namespace apptest
