// The string grid: fixed header row, current row, column lists and cell drawing.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "gui/vcl_lists_support.h"
#include "vcl/Grids.h"
#include "vcl/Menus.h"

namespace {

using vcltest::Pixel;
using vcltest::Rgb;

// Checks the string grid through its own cell interface, through the Qt table view and headers it
// exposes, and through grabbed pictures. The fixture builds a borderless two-column grid in a
// shown host window, and Fill loads it the way the report does. Row 0 is the header, drawn and
// clicked through Qt's horizontal header, while data rows start at 1 and live in the viewport;
// tests that send events therefore convert grid coordinates to the widget that gets them. Pixel
// tests rely on the blue set for both cell and header ground.
constexpr TColor kBlue = 0x00CC8A00;  // RGB(0, 138, 204)
// Height of a cell without the grid line below it, so successive rows start 18 pixels apart.
constexpr int kRowHeight = 17;

// One recorded call of the drawing handler. The rectangle is held by value, since the handler
// receives it by reference and the checks run after painting has ended.
struct CellCall {
  int col;
  int row;
  TRect rect;
  TGridDrawState state;
};

// Reads the whole column with the header as element 0, so the result has as many elements as the
// grid has rows.
std::vector<std::string> Column(TStringGrid* grid, int col) {
  std::vector<std::string> cells;
  for (int row = 0; row < grid->RowCount(); ++row) cells.push_back(grid->Cells(col, row));
  return cells;
}

class GridTest : public testing::Test {
 protected:
  void SetUp() override {
    host = vcltest::ShownHost(400, 300);
    grid = new TStringGrid(host.get());
    grid->SetName("StringGrid1");
    grid->SetBounds(0, 0, 300, 120);
    grid->SetColCount(2);
    grid->SetRowCount(2);
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetDefaultColWidth(100);
    grid->SetDefaultRowHeight(kRowHeight);
    grid->SetColor(kBlue);
    grid->SetFixedColor(kBlue);
    grid->Font()->SetColor(clWhite);
    // Without a frame the first cell starts at the grid's own corner, which the checks for Left
    // and Top equal to 0 depend on.
    grid->SetBorderNone();
    // The line options put one pixel after each cell, in the header as well as in the data rows.
    // goRowSelect makes the selection cover both columns of the current row.
    grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    grid->SetScrollBars(ssVertical);
    grid->show();
  }

  // The report's way of filling the grid: row count first, then both columns appended.
  void Fill(const std::vector<std::string>& names, const std::vector<std::string>& sizes) {
    // Both columns are emptied first because Add looks for the first empty cell: on a column still
    // full from the previous fill it would find no place and change nothing.
    grid->Cols(0)->Clear();
    grid->Cols(1)->Clear();
    // One row more than there are names, for the header. Add does not lengthen a column, so the
    // rows must exist before the texts come: three names need four rows.
    grid->SetRowCount(static_cast<int>(names.size()) + 1);
    grid->Cols(0)->Add("Nazwa podkatalogu");
    for (const auto& name : names) grid->Cols(0)->Add(name);
    grid->Cols(1)->Add("Rozmiar");
    // There may be fewer sizes than names; the cells left over stay empty.
    for (const auto& size : sizes) grid->Cols(1)->Add(size);
  }

  std::unique_ptr<QWidget> host;
  // Points to a grid created under host, so it is to be used only while host exists.
  TStringGrid* grid = nullptr;
};

TEST_F(GridTest, RowCountCountsTheHeaderRowAndRowStartsAtTheFirstDataRow) {
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(grid->ColCount(), 2);
  EXPECT_EQ(grid->Row(), 1);
  grid->SetRowCount(6);
  EXPECT_EQ(grid->RowCount(), 6);
  EXPECT_EQ(grid->Row(), 1);
  // A column list always spans the whole grid, so its Count is the number of rows and not of
  // filled cells.
  EXPECT_EQ(grid->Cols(0)->Count(), 6);
}

// TopRow is the first row scrolled into view below the header; setting it scrolls there, as far
// as the rows below allow, and out-of-range rows are refused.
TEST_F(GridTest, TopRowIsTheFirstRowInViewAndScrollsTheGrid) {
  std::vector<std::string> names, sizes;
  for (int i = 0; i < 30; ++i) {
    names.push_back("d" + std::to_string(i));
    sizes.push_back("1 B");
  }
  Fill(names, sizes);
  // Lets the view take up the new rows before scrolling, as Qt puts off part of its layout until
  // events are processed.
  QApplication::processEvents();
  EXPECT_EQ(grid->TopRow(), 1);
  grid->SetTopRow(12);
  EXPECT_EQ(grid->TopRow(), 12);
  EXPECT_EQ(grid->Row(), 1) << "the current row stays";
  grid->SetTopRow(30);  // the last: only as far as a full page allows
  // With rows 0 to 30 the last page begins somewhere above row 30. Just the bounds are checked, as
  // the exact row depends on how many fit.
  EXPECT_GT(grid->TopRow(), 12);
  EXPECT_LT(grid->TopRow(), 30);
  grid->SetTopRow(1);
  EXPECT_EQ(grid->TopRow(), 1);
  // Row 0 is the header and cannot scroll, and row 31 is one past the last, so both ends of the
  // range are refused.
  EXPECT_THROW(grid->SetTopRow(0), Exception);
  EXPECT_THROW(grid->SetTopRow(31), Exception);
}

TEST_F(GridTest, ColumnAppendFillsTheFirstEmptyCellAndStoresEmptyTextAsABlank) {
  grid->SetRowCount(4);
  TStrings* col = grid->Cols(0);
  EXPECT_EQ(col->Add("Nazwa podkatalogu"), 0);
  // An empty text is stored as one blank. Were it stored empty, the next Add would take the same
  // cell and each later text would stand one row too high.
  EXPECT_EQ(col->Add(""), 1);
  EXPECT_EQ(col->Add("beta"), 2);
  // Writing an empty text directly does leave the cell empty, unlike Add, so it is free again and
  // alpha lands in row 1 ahead of gamma in row 3.
  grid->SetCells(0, 1, "");  // emptied again: the next append goes there
  EXPECT_EQ(col->Add("alpha"), 1);
  EXPECT_EQ(col->Add("gamma"), 3);
  EXPECT_EQ(col->Add("delta"), -1);  // no empty cell left: nothing changes
  EXPECT_EQ(Column(grid, 0),
            (std::vector<std::string>{"Nazwa podkatalogu", "alpha", "beta", "gamma"}));
  // Shrinking drops the texts of the removed rows: row 2 comes back empty instead of with its old
  // beta, so the next append goes there.
  grid->SetRowCount(2);
  grid->SetRowCount(3);
  EXPECT_EQ(col->Add(""), 2);
  EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"Nazwa podkatalogu", "alpha", " "}));
}

// The place for an append is found by looking at the cells, not by counting earlier appends. With
// rows 0 and 2 filled, the first goes to row 1 and the second steps over row 2 to row 3.
TEST_F(GridTest, ColumnAppendSkipsCellsFilledFromCode) {
  grid->SetRowCount(4);
  grid->SetCells(1, 0, "Rozmiar");
  grid->SetCells(1, 2, "2.00 KB");
  EXPECT_EQ(grid->Cols(1)->Add("1.00 KB"), 1);
  EXPECT_EQ(grid->Cols(1)->Add("3.00 KB"), 3);
  EXPECT_EQ(Column(grid, 1),
            (std::vector<std::string>{"Rozmiar", "1.00 KB", "2.00 KB", "3.00 KB"}));
}

TEST_F(GridTest, ColumnClearEmptiesEveryCellOfThatColumnOnly) {
  Fill({"a", "b"}, {"1 B", "2 B"});
  grid->Cols(0)->Clear();
  // Clearing empties the texts but keeps the three rows, and the next append starts again at the
  // header.
  EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"Rozmiar", "1 B", "2 B"}));
  EXPECT_EQ(grid->Cols(0)->Add("x"), 0);
}

TEST_F(GridTest, ReportFillsHeaderNamesAndSizes) {
  Fill({"Alpha", "beta", "gamma"}, {"1.00 KB", "2.00 KB", "3.00 KB"});
  EXPECT_EQ(grid->RowCount(), 4);
  EXPECT_EQ(Column(grid, 0),
            (std::vector<std::string>{"Nazwa podkatalogu", "Alpha", "beta", "gamma"}));
  EXPECT_EQ(Column(grid, 1),
            (std::vector<std::string>{"Rozmiar", "1.00 KB", "2.00 KB", "3.00 KB"}));
  // A directory without subdirectories: one placeholder row, a blank name and no size.
  Fill({""}, {});
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"Nazwa podkatalogu", " "}));
  // The missing size is a truly empty cell, while the empty name above became a blank because it
  // went through Add.
  EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"Rozmiar", ""}));
}

// The grid has two rows and two columns, so index 2 is the first bad one in each direction.
// Reading a cell outside the grid is milder than the column list: it gives an empty text and does
// not throw.
TEST_F(GridTest, ColumnListRejectsBadIndicesAndInsertion) {
  EXPECT_THROW(grid->Cols(0)->Strings(2), Exception);
  EXPECT_THROW(grid->Cols(0)->Insert(0, "x"), Exception);
  EXPECT_THROW(grid->Cols(2), Exception);
  EXPECT_EQ(grid->Cells(5, 5), "");
}

// The two last bytes are not valid UTF-8. They would be lost if the grid kept its cells only as Qt
// strings, so both ways of reading must return the same bytes.
TEST_F(GridTest, CellsKeepRawBytes) {
  const std::string raw = "dir\xff\xfe";
  grid->SetCells(0, 1, raw);
  EXPECT_EQ(grid->Cells(0, 1), raw);
  EXPECT_EQ(grid->Cols(0)->Strings(1), raw);
}

TEST_F(GridTest, ColumnWidthsExcludeTheGridLine) {
  EXPECT_EQ(grid->ColWidths(0), 100);
  grid->SetColWidths(0, 180);
  EXPECT_EQ(grid->ColWidths(0), 180);
  EXPECT_EQ(grid->ColWidths(1), 100);
  EXPECT_EQ(grid->columnWidth(0), 181);  // the line that follows the cell
  // A new default width replaces widths set for single columns too: column 0 goes from 180 to 90.
  grid->SetDefaultColWidth(90);
  EXPECT_EQ(grid->ColWidths(0), 90);
}

TEST_F(GridTest, KeysAndClicksMoveTheCurrentRowButNeverOntoTheHeader) {
  Fill({"a", "b", "c"}, {"1", "2", "3"});
  vcltest::Focus(grid);
  QTest::keyClick(grid, Qt::Key_Up);
  // Row 1 is already the top data row, so Up has nowhere to go. Ctrl+Home further down also ends
  // at 1 and not at the header's 0.
  EXPECT_EQ(grid->Row(), 1);
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(grid->Row(), 3);
  QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(grid->Row(), 1);
  const TRect cell = grid->CellRect(1, 2);
  // CellRect counts from the grid's corner with the header included, whereas the viewport begins
  // below the header, so the point has to be converted before the click.
  const QPoint inViewport = grid->viewport()->mapFrom(grid, QPoint(cell.Left + 5, cell.Top + 5));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, inViewport);
  EXPECT_EQ(grid->Row(), 2);
  // The header row takes no clicks.
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(grid->Row(), 2);
}

TEST_F(GridTest, CellsGetStatesRectsAndCanvas) {
  Fill({"a", "b"}, {"1", "2"});
  std::map<std::pair<int, int>, CellCall> calls;
  grid->OnDrawCell = [&](TObject* sender, int col, int row, const TRect& rect,
                         TGridDrawState state) {
    EXPECT_EQ(sender, static_cast<TObject*>(grid));
    // The canvas exists only while a cell is being drawn: here it is set, and after the grab it is
    // null again.
    EXPECT_NE(grid->Canvas(), nullptr);
    // Keyed by column and row, so a cell painted more than once still counts once. Two columns by
    // three rows make the six entries expected below.
    calls[{col, row}] = {col, row, rect, state};
  };
  grid->clearFocus();
  vcltest::Grab(grid);
  ASSERT_EQ(calls.size(), 6u);
  for (const auto& [key, call] : calls) {
    EXPECT_EQ(call.rect.Height(), kRowHeight);
    EXPECT_EQ(call.rect.Width(), grid->ColWidths(call.col));
    const bool header = call.row == 0;
    const bool current = call.row == 1;
    EXPECT_EQ((call.state & gdFixed) != 0, header) << call.col << "," << call.row;
    // The current row shows selected with or without the focus.
    EXPECT_EQ((call.state & gdSelected) != 0, current) << call.col << "," << call.row;
  }
  // Right is exclusive and is where the grid line stands. With a width of 100, column 0 runs from
  // 0 to 100, the line is at x = 100 and column 1 starts at 101.
  EXPECT_EQ(calls[std::make_pair(1, 2)].rect.Left,
            calls[std::make_pair(0, 2)].rect.Right + 1);  // one line between
  EXPECT_EQ(grid->Canvas(), nullptr);
}

TEST_F(GridTest, HandlerSeesThePlatformColoursForEachKindOfCell) {
  Fill({"a", "b"}, {"1", "2"});
  // A header colour different from the cells' blue, so that the two kinds of ground can be told
  // apart.
  grid->SetFixedColor(0x00336699);
  std::map<int, std::pair<TColor, TColor>> byRow;  // brush, font colour
  grid->OnDrawCell = [&](TObject*, int, int row, const TRect&, TGridDrawState) {
    // Takes down what the canvas holds on entry, before the handler sets anything. Both cells of a
    // row write the same entry, so the last one stands for the row.
    byRow[row] = {grid->Canvas()->Brush()->Color(), grid->Canvas()->Font()->Color()};
  };
  vcltest::Grab(grid);
  EXPECT_EQ(byRow[0], std::make_pair(TColor(0x00336699), clWhite));
  EXPECT_EQ(byRow[1], std::make_pair(clHighlight, clHighlightText));
  EXPECT_EQ(byRow[2], std::make_pair(kBlue, clWhite));
}

TEST_F(GridTest, DefaultDrawingFillsCellsDrawsLinesAndRaisesTheHeader) {
  Fill({"a", "b"}, {"1", "2"});
  grid->clearFocus();
  const QImage image = vcltest::Grab(grid);
  vcltest::SaveForViewing(image, "vcl2_grid_default.png");
  const TRect header = grid->CellRect(1, 0);
  const TRect current = grid->CellRect(1, 1);
  const TRect plain = grid->CellRect(1, 2);
  const int x = plain.Right - 5;  // right of any text
  EXPECT_EQ(Pixel(image, x, (plain.Top + plain.Bottom) / 2), Rgb(kBlue));
  EXPECT_EQ(Pixel(image, x, (current.Top + current.Bottom) / 2), Rgb(clHighlight));
  EXPECT_EQ(Pixel(image, x, (header.Top + header.Bottom) / 2), Rgb(kBlue));
  // The line after a data cell is darker than the cell.
  const QColor line = QColor::fromRgb(Pixel(image, x, plain.Bottom));
  EXPECT_LT(line.lightness(), ToQColor(kBlue).lightness());
  // QColor's value has the alpha in its top byte; the mask removes it to match what Pixel returns.
  EXPECT_EQ(Pixel(image, plain.Right, (plain.Top + plain.Bottom) / 2), line.rgb() & 0xFFFFFF);
  // The header cell's raised edge: light along the top and left, shadow below and right.
  EXPECT_EQ(Pixel(image, x, header.Top), Rgb(clBtnHighlight));
  EXPECT_EQ(Pixel(image, header.Left, header.Top + 5), Rgb(clBtnHighlight));
  // The edge lies inside the cell, so the shadow is one pixel short of the exclusive Bottom and
  // Right.
  EXPECT_EQ(Pixel(image, x, header.Bottom - 1), Rgb(clBtnShadow));
  EXPECT_EQ(Pixel(image, header.Right - 1, header.Top + 5), Rgb(clBtnShadow));
  // Data cells have no edge.
  EXPECT_EQ(Pixel(image, x, plain.Top), Rgb(kBlue));
}

TEST_F(GridTest, DefaultTextStandsAtTwoPixelsFromTheCorner) {
  grid->SetRowCount(3);
  // Row 2 is used because row 1 is the current row, where the highlight would make each pixel
  // differ from blue.
  grid->SetCells(0, 2, "WWWW");
  grid->clearFocus();
  const QImage image = vcltest::Grab(grid);
  const TRect cell = grid->CellRect(0, 2);
  bool textNearCorner = false;
  for (int dx = 0; dx < 12; ++dx)
    for (int dy = 0; dy < 14; ++dy)
      if (Pixel(image, cell.Left + dx, cell.Top + dy) != Rgb(kBlue)) {
        EXPECT_GE(dx, 2);
        EXPECT_GE(dy, 2);
        textNearCorner = true;
      }
  // The loop checks only pixels that differ from the ground, so without this an empty cell would
  // pass.
  EXPECT_TRUE(textNearCorner);
}

TEST_F(GridTest, HeaderRowStaysInViewWhileTheRowsScroll) {
  std::vector<std::string> names, sizes;
  for (int i = 0; i < 40; ++i) {
    names.push_back("dir" + std::to_string(i));
    sizes.push_back(std::to_string(i) + " B");
  }
  Fill(names, sizes);
  vcltest::Grab(grid);
  ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
  EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
  std::vector<int> rowsDrawn;
  grid->OnDrawCell = [&](TObject*, int col, int row, const TRect&, TGridDrawState) {
    // Recording one column gives one entry for each row painted. The handler draws nothing, and
    // the cell's default fill stays, which the pixel check at the end uses.
    if (col == 0) rowsDrawn.push_back(row);
  };
  const QImage image = vcltest::Grab(grid);
  const auto drawn = [&](int row) {
    return std::count(rowsDrawn.begin(), rowsDrawn.end(), row) > 0;
  };
  EXPECT_TRUE(drawn(0));
  // Forty names and the header make rows 0 to 40, so with the bar at its end row 40 must be drawn.
  EXPECT_TRUE(drawn(40));
  EXPECT_FALSE(drawn(1));  // scrolled away
  // The header strip, not a scrolled row (those would show the highlight or a text).
  EXPECT_EQ(grid->CellRect(0, 0).Top, 0);
  EXPECT_EQ(Pixel(image, grid->CellRect(1, 0).Right - 5, 8), Rgb(kBlue));
}

// The columns fill the grid as the program sets them, so with their grid lines they are two
// pixels wider than it. Without a horizontal scroll bar nothing may move them sideways.
TEST_F(GridTest, WithoutAHorizontalScrollBarTheColumnsNeverMoveSideways) {
  Fill({"a", "b", "c"}, {"1", "2", "3"});
  // Reads the grid's present width on each call, so it can be used again after a resize. At 300
  // wide the name column becomes 200; with two lines that is 201 + 101 = 302. At 250 it becomes
  // 150.
  const auto fitColumns = [this] { grid->SetColWidths(0, grid->width() - grid->ColWidths(1)); };
  fitColumns();
  vcltest::Focus(grid);
  const TRect size = grid->CellRect(1, 2);
  // Makes the second column current. It is the one that sticks out by two pixels, so bringing it
  // into view is what could pull the columns to the left.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->viewport()->mapFrom(grid, QPoint(size.Left + 20, size.Top + 5)));
  ASSERT_EQ(grid->currentColumn(), 1);
  // The actions run in this order on the same grid, each starting from the state the one before
  // left.
  const struct {
    const char* What;
    std::function<void()> Do;
  } actions[] = {
      {"the name column set to fit again", fitColumns},
      {"the name column narrowed and widened",
       [&] {
         grid->SetColWidths(0, 50);
         fitColumns();
       }},
      {"the rows refilled",
       [&] {
         Fill({"d", "e"}, {"4", "5"});
       }},
      {"the current cell brought into view", [&] { grid->scrollTo(grid->currentIndex()); }},
      {"the End key", [&] { QTest::keyClick(grid, Qt::Key_End); }},
      {"the Right key", [&] { QTest::keyClick(grid, Qt::Key_Right); }},
      {"a sideways wheel turn",
       [&] {
         // An angle of -120 on the horizontal axis is one notch of a sideways wheel; the empty
         // pixel delta marks it as an ordinary wheel.
         QWheelEvent wheel(QPointF(50, 30), grid->viewport()->mapToGlobal(QPointF(50, 30)),
                           QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
         QApplication::sendEvent(grid->viewport(), &wheel);
       }},
      {"the grid made narrower",
       [&] {
         grid->SetWidth(250);
         fitColumns();
       }},
  };
  for (const auto& action : actions) {
    action.Do();
    // Qt can put off layout and scrolling until events are processed, so a late shift would
    // otherwise be missed.
    QApplication::processEvents();
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0) << action.What;
    // Header and data cells are drawn in separate widgets that could move apart, so each is
    // checked besides the scroll bar.
    EXPECT_EQ(grid->CellRect(0, 0).Left, 0) << action.What;
    EXPECT_EQ(grid->CellRect(0, 1).Left, 0) << action.What;
  }
}

TEST_F(GridTest, FocusedGridFramesItsCurrentRow) {
  Fill({"a", "b"}, {"1", "2"});
  // The handler paints whole cells white, so a corner pixel that is not white must come from the
  // focus frame drawn after it.
  grid->OnDrawCell = [&](TObject*, int, int, const TRect& rect, TGridDrawState) {
    grid->Canvas()->Brush()->SetColor(clWhite);
    grid->Canvas()->FillRect(rect);
  };
  const TRect cell = grid->CellRect(0, 1);
  vcltest::Focus(grid);
  ASSERT_TRUE(grid->hasFocus());
  EXPECT_NE(Pixel(vcltest::Grab(grid), cell.Left, cell.Top), Rgb(clWhite));
  grid->clearFocus();
  EXPECT_EQ(Pixel(vcltest::Grab(grid), cell.Left, cell.Top), Rgb(clWhite));
}

TEST_F(GridTest, RightClickOnRowsOrHeaderOpensTheGridsMenu) {
  TPopupMenu menu(host.get());
  auto* item = new TMenuItem(&menu);
  item->SetCaption("Wykres");
  menu.Add(item);
  grid->SetPopupMenu(&menu);
  grid->SetRowCount(3);
  grid->SetRow(2);
  // Rows and header are separate widgets, and a context menu event goes to the one under the
  // pointer, so each must open the menu.
  for (QWidget* target : {grid->viewport(), grid->horizontalHeader()->viewport()}) {
    const QPoint at(10, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    QApplication::processEvents();
    EXPECT_TRUE(menu.Menu()->isVisible()) << target->parentWidget()->metaObject()->className();
    // Hidden again so that the second turn does not find the menu still open from the first.
    menu.Menu()->hide();
  }
  // A right press leaves the current row alone.
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, QPoint(10, 5));
  EXPECT_EQ(grid->Row(), 2);
  // The menu is local and is destroyed before the grid, so the grid must let go of it first.
  grid->SetPopupMenu(nullptr);
}

// A header cell is a button when the header row takes clicks: a left press and release on it
// fires OnFixedCellClick with its column; a press that ends on another cell, another button or
// a grid without the option fires nothing, and no click moves the current row.
TEST_F(GridTest, AClickOnAHeaderCellFiresOnFixedCellClickWithItsColumn) {
  Fill({"a", "b", "c"}, {"1", "2", "3"});
  grid->SetRow(2);
  std::vector<std::pair<int, int>> clicks;
  grid->OnFixedCellClick = [&](TObject* sender, int col, int row) {
    EXPECT_EQ(sender, grid);
    clicks.emplace_back(col, row);
  };
  QWidget* header = grid->horizontalHeader()->viewport();
  const auto centre = [&](int col) {
    const TRect cell = grid->CellRect(col, 0);
    return header->mapFrom(grid,
                           QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
  };
  QTest::mouseClick(header, Qt::LeftButton, {}, centre(1));
  EXPECT_TRUE(clicks.empty()) << "not without goFixedRowClick";

  // Adds the option to those already set, leaving the lines and the row selection as they were.
  grid->SetOptions(grid->Options() | goFixedRowClick);
  QTest::mouseClick(header, Qt::LeftButton, {}, centre(1));
  QTest::mouseClick(header, Qt::LeftButton, {}, centre(0));
  QTest::mouseClick(header, Qt::RightButton, {}, centre(1));
  QTest::mousePress(header, Qt::LeftButton, {}, centre(0));
  QTest::mouseRelease(header, Qt::LeftButton, {}, centre(1));
  // Of the four actions only the two left clicks report, in the order 1, 0. The right click and
  // the press that moves from column 0 to column 1 leave nothing.
  EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1, 0}, {0, 0}}));
  EXPECT_EQ(grid->Row(), 2);
}

// The indicator is the style's arrow of a sorted header, at the right end of its cell, in the
// header's text colour; it shows nowhere else and goes without a trace.
TEST_F(GridTest, TheSortIndicatorIsDrawnOnItsColumnOnly) {
  Fill({"a", "b"}, {"1", "2"});
  const QImage plain = vcltest::Grab(grid);
  const TRect size = grid->CellRect(1, 0);
  const TRect name = grid->CellRect(0, 0);
  // Counts the pixels inside the cell that differ between two pictures, which must have the same
  // size. Right and Bottom are left out, so the grid lines do not count.
  const auto drawnIn = [](const QImage& image, const QImage& other, const TRect& cell) {
    int differing = 0;
    for (int y = cell.Top; y < cell.Bottom; ++y)
      for (int x = cell.Left; x < cell.Right; ++x)
        if (image.pixel(x, y) != other.pixel(x, y)) ++differing;
    return differing;
  };
  for (const TSortOrder order : {soDescending, soAscending}) {
    grid->SetSortIndicator(1, order);
    EXPECT_EQ(grid->SortColumn(), 1);
    EXPECT_EQ(grid->SortOrder(), order);
    EXPECT_TRUE(grid->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorOrder(),
              order == soAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    const QImage sorted = vcltest::Grab(grid);
    vcltest::SaveForViewing(
        sorted, order == soAscending ? "vcl2_grid_sorted_up.png" : "vcl2_grid_sorted_down.png");
    // The cell is split in the middle: at a width of 100 starting at 101, the halves meet at 151.
    // The arrow must change the right half and nothing in the left one, in the other header cell
    // or below.
    EXPECT_GT(
        drawnIn(sorted, plain, {size.Left + size.Width() / 2, size.Top, size.Right, size.Bottom}),
        4);
    EXPECT_EQ(
        drawnIn(sorted, plain, {size.Left, size.Top, size.Left + size.Width() / 2, size.Bottom}),
        0);
    EXPECT_EQ(drawnIn(sorted, plain, name), 0);
    EXPECT_EQ(drawnIn(sorted, plain, grid->CellRect(1, 1)), 0);
  }
  grid->SetSortIndicator(-1, soAscending);
  EXPECT_EQ(grid->SortColumn(), -1);
  // Without a column the order reads as soNone, whatever order was passed along with the -1.
  EXPECT_EQ(grid->SortOrder(), soNone);
  EXPECT_FALSE(grid->horizontalHeader()->isSortIndicatorShown());
  EXPECT_EQ(vcltest::Grab(grid), plain);
}

// The grid as the subdirectory pane draws it, for looking at.
TEST_F(GridTest, HandlerPaintsTheCurrentRowWhiteOverTheDefaultFill) {
  Fill({"Alpha", "beta", "gamma", ""}, {"1,50 KB", "20,00 MB", "3,00 GB"});
  grid->SetColWidths(0, 200);
  grid->OnDrawCell = [&](TObject*, int col, int row, const TRect& rect, TGridDrawState state) {
    TCanvas* canvas = grid->Canvas();
    if (state & gdSelected) {
      canvas->Brush()->SetColor(clWhite);
      canvas->Font()->SetColor(kBlue);
    }
    // FillRect paints nothing under a clear brush, so the brush is made solid for the fill. It is
    // cleared again before the text, which would otherwise get a filled box of its own.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(rect);
    canvas->Brush()->SetStyle(bsClear);
    const std::string text = grid->Cells(col, row);
    if (row == 0) {
      // Centres the title: in a cell 100 wide, a text of 40 starts at 50 - 20 = 30 from the left.
      const int x = rect.Left + rect.Width() / 2 - canvas->TextWidth(text) / 2;
      canvas->TextOut(x, rect.Top, text);
    } else {
      canvas->TextOut(rect.Left + 6, rect.Top, text);
    }
  };
  vcltest::Focus(grid);
  const QImage image = vcltest::Grab(grid);
  vcltest::SaveForViewing(image, "vcl2_grid.png");
  // The handler paints over the default fill: the current row white, the others blue.
  const TRect current = grid->CellRect(1, 1);
  const TRect plain = grid->CellRect(1, 2);
  // Three pixels from the right edge, clear of the short size texts that start six pixels from the
  // left.
  const int x = current.Right - 3;
  EXPECT_EQ(vcltest::Pixel(image, x, (current.Top + current.Bottom) / 2), vcltest::Rgb(clWhite));
  EXPECT_EQ(vcltest::Pixel(image, x, (plain.Top + plain.Bottom) / 2), vcltest::Rgb(kBlue));
}

}  // namespace
