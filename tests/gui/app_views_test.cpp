// The view menu: which panes show, how they share the pane area, the splitters between them, and
// the size report that follows every switch.
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <deque>
#include <map>
#include <tuple>

#include "gui/app_panes_support.h"

namespace apptest {
namespace {

struct Placed {
  const char* Name;
  QRect Geometry;
};

struct Arrangement {
  bool Pie, List, Bars;
  std::vector<Placed> TopToBottom;  // the visible children of the pane area
};

// The pane area at the window's design size is 528 x 342: halves of 170, thirds of 113, and the
// 3-pixel splitters between them.
const Arrangement kArrangements[] = {
    {true, false, false, {{"Chart1", {0, 0, 528, 342}}}},
    {false, true, false, {{"StringGrid1", {0, 0, 528, 342}}}},
    {false, false, true, {{"Chart2", {0, 0, 528, 342}}}},
    {true,
     true,
     false,
     {{"Chart1", {0, 0, 528, 170}},
      {"Splitter1", {0, 170, 528, 3}},
      {"StringGrid1", {0, 173, 528, 169}}}},
    {true,
     false,
     true,
     {{"Chart1", {0, 0, 528, 170}},
      {"Splitter2", {0, 170, 528, 3}},
      {"Chart2", {0, 173, 528, 169}}}},
    {false,
     true,
     true,
     {{"StringGrid1", {0, 0, 528, 170}},
      {"Splitter2", {0, 170, 528, 3}},
      {"Chart2", {0, 173, 528, 169}}}},
    {true,
     true,
     true,
     {{"Chart1", {0, 0, 528, 113}},
      {"Splitter1", {0, 113, 528, 3}},
      {"StringGrid1", {0, 116, 528, 110}},
      {"Splitter2", {0, 226, 528, 3}},
      {"Chart2", {0, 229, 528, 113}}}},
    {false, false, false, {}},
};

std::string Describe(const Arrangement& a) {
  return std::string("pie ") + (a.Pie ? "on" : "off") + ", list " + (a.List ? "on" : "off") +
         ", bars " + (a.Bars ? "on" : "off");
}

class ViewsTest : public PanesTest {
 protected:
  // A directory to measure with three subdirectories, selected in the directory list.
  void StartWithSelection() {
    const std::string dir = tree.Dir("drive/start");
    tree.File("drive/start/target/a/f", 100);
    tree.File("drive/start/target/b/f", 2000);
    tree.File("drive/start/target/c/f", 30);
    Start(dir);
    Form1->ListBox1->SetItemIndex(1);
    target = dir + "target/";
  }

  // The visible children of the pane area, ordered from top to bottom.
  std::vector<Placed> Shown() const {
    std::vector<Placed> shown;
    for (QWidget* child : Form1->Panel5->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isVisibleTo(Form1->Panel5)) {
        shown.push_back({nullptr, child->geometry()});
        names.push_back(child->objectName().toStdString());
        shown.back().Name = names.back().c_str();
      }
    }
    std::sort(shown.begin(), shown.end(),
              [](const Placed& a, const Placed& b) { return a.Geometry.top() < b.Geometry.top(); });
    return shown;
  }

  void ExpectArrangement(const Arrangement& expected) {
    SCOPED_TRACE(Describe(expected));
    EXPECT_EQ(Form1->PieShown(), expected.Pie);
    EXPECT_EQ(Form1->ListShown(), expected.List);
    EXPECT_EQ(Form1->BarsShown(), expected.Bars);
    const std::vector<Placed> shown = Shown();
    ASSERT_EQ(shown.size(), expected.TopToBottom.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_STREQ(shown[i].Name, expected.TopToBottom[i].Name) << "place " << i;
      EXPECT_EQ(shown[i].Geometry, expected.TopToBottom[i].Geometry) << shown[i].Name;
    }
  }

  std::string target;
  mutable std::deque<std::string> names;
};

TEST_F(ViewsTest, EveryCombinationArrangesThePanesFromTheStartState) {
  for (const Arrangement& arrangement : kArrangements) {
    StartWithSelection();
    ASSERT_EQ(Form1->Panel5->Height(), 342);
    ShowPanes(arrangement.Pie, arrangement.List, arrangement.Bars);
    ExpectArrangement(arrangement);
    EXPECT_TRUE(exceptions.empty());
    TearDown();
    SetUp();
  }
}

TEST_F(ViewsTest, SplittersTakeTheAlignmentOfTheirPane) {
  StartWithSelection();
  ShowPanes(true, false, true);
  EXPECT_EQ(Form1->Splitter2->Align(), alTop);
  EXPECT_EQ(Form1->Chart1->Align(), alTop);
  EXPECT_EQ(Form1->Chart2->Align(), alClient);

  // Grid switched on as well: Splitter2 goes back to the bottom, above the bar chart.
  Choose(Form1->Lista1);
  EXPECT_EQ(Form1->Splitter1->Align(), alTop);
  EXPECT_EQ(Form1->Splitter2->Align(), alBottom);
  EXPECT_EQ(Form1->Chart2->Align(), alBottom);
  EXPECT_EQ(Form1->StringGrid1->Align(), alClient);
  ExpectArrangement(kArrangements[6]);

  ShowPanes(false, true, true);
  EXPECT_EQ(Form1->StringGrid1->Align(), alTop);
  EXPECT_EQ(Form1->Splitter2->Align(), alTop);
  EXPECT_EQ(Form1->Chart2->Align(), alClient);
}

// Every combination reached from every other one through the menu, one check mark at a time, so
// that each arrangement starts from whatever the one before it left.
TEST_F(ViewsTest, EveryCombinationFollowsFromAnyOtherThroughMenuChoices) {
  StartWithSelection();
  const auto arrangementOf = [](bool pie, bool list, bool bars) {
    for (const Arrangement& a : kArrangements) {
      if (a.Pie == pie && a.List == list && a.Bars == bars) return a;
    }
    return Arrangement{};
  };
  // A walk over the cube's edges that takes every edge in both directions.
  TMenuItem* items[] = {Form1->Kolko1, Form1->Lista1, Form1->Wykres21};
  int visits = 0;
  for (int from = 0; from < 8; ++from) {
    for (int flip = 0; flip < 3; ++flip) {
      // Go to `from` (menu choices, one flag at a time), then flip one flag.
      for (int bit = 0; bit < 3; ++bit) {
        const bool wanted = (from >> bit) & 1;
        if (items[bit]->Checked() != wanted) Choose(items[bit]);
      }
      Choose(items[flip]);
      ++visits;
      ExpectArrangement(arrangementOf(Form1->Kolko1->Checked(), Form1->Lista1->Checked(),
                                      Form1->Wykres21->Checked()));
      if (HasFailure()) return;
    }
  }
  EXPECT_EQ(visits, 24);
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(ViewsTest, SharesFollowThePaneAreaHeight) {
  // h div 2 - 1 and h div 3 - 1 for the pane area heights 342, 343 and 345.
  const std::tuple<int, int, int> cases[] = {{342, 170, 113}, {343, 170, 113}, {345, 171, 114}};
  for (const auto& [height, half, third] : cases) {
    SCOPED_TRACE(height);
    StartWithSelection();
    // Switching at that height.
    SetPaneAreaHeight(height);
    ASSERT_EQ(Form1->Panel5->Height(), height);
    ShowPanes(true, true, false);
    EXPECT_EQ(Form1->Chart1->Height(), half);
    ShowPanes(false, true, true);
    EXPECT_EQ(Form1->StringGrid1->Height(), half);
    ShowPanes(true, true, true);
    EXPECT_EQ(Form1->Chart1->Height(), third);
    EXPECT_EQ(Form1->Chart2->Height(), third);
    EXPECT_EQ(Form1->Chart2->geometry().bottom() + 1, height);
    TearDown();
    SetUp();
  }
}

TEST_F(ViewsTest, ResizingKeepsTheHalvesAndThirds) {
  StartWithSelection();
  struct Case {
    bool Pie, List, Bars;
    std::vector<std::pair<TControl*, int>> At345;
  };
  const Case cases[] = {
      {true, true, false, {{Form1->Chart1, 171}}},
      {true, false, true, {{Form1->Chart1, 171}}},
      {false, true, true, {{Form1->StringGrid1, 171}}},
      {true, true, true, {{Form1->Chart1, 114}, {Form1->Chart2, 114}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Pie << c.List << c.Bars);
    SetPaneAreaHeight(342);
    ShowPanes(c.Pie, c.List, c.Bars);
    SetPaneAreaHeight(345);
    for (const auto& [control, height] : c.At345) EXPECT_EQ(control->Height(), height);
    // The filling pane takes the rest; the panes still cover the area without a gap.
    const std::vector<Placed> shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().Geometry.top(), 0);
    EXPECT_EQ(shown.back().Geometry.bottom() + 1, 345);
    for (std::size_t i = 1; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].Geometry.top(), shown[i - 1].Geometry.bottom() + 1) << shown[i].Name;
    }
  }
}

TEST_F(ViewsTest, ResizingWithOnePaneOrNoneSetsNoHeights) {
  StartWithSelection();
  ShowPanes(true, true, true);  // leaves Chart1 and Chart2 at 113
  for (const bool pie : {true, false}) {
    SCOPED_TRACE(pie ? "pie only" : "no pane");
    ShowPanes(pie, false, false);
    SetPaneAreaHeight(360);
    EXPECT_EQ(Form1->Chart2->Height(), 113);
    EXPECT_EQ(Form1->StringGrid1->ColWidths(0), Form1->StringGrid1->Width() - 100);
    if (pie) {
      EXPECT_EQ(Form1->Chart1->geometry(), QRect(0, 0, 528, 360));
    }
    SetPaneAreaHeight(342);
  }
}

TEST_F(ViewsTest, ResizeAfterASplitterDragRestoresTheShares) {
  StartWithSelection();
  ShowPanes(true, true, true);
  ASSERT_EQ(Form1->Chart1->Height(), 113);

  // Drag Splitter1 down by 40 and Splitter2 up by 30, as the user would.
  const auto drag = [](TSplitter* splitter, int dy) {
    // Positions in the window: the splitter moves under the mouse while it is dragged.
    const QPoint start = splitter->mapTo(Form1, QPoint(100, 1));
    QTest::mousePress(Form1->windowHandle(), Qt::LeftButton, {}, start);
    QTest::mouseMove(Form1->windowHandle(), start + QPoint(0, dy / 2));
    QTest::mouseMove(Form1->windowHandle(), start + QPoint(0, dy));
    QTest::mouseRelease(Form1->windowHandle(), Qt::LeftButton, {}, start + QPoint(0, dy));
    QApplication::processEvents();
  };
  drag(Form1->Splitter1, 40);
  EXPECT_EQ(Form1->Chart1->Height(), 153);
  EXPECT_EQ(Form1->Splitter1->geometry().top(), 153);
  drag(Form1->Splitter2, -30);
  EXPECT_EQ(Form1->Chart2->Height(), 143);

  SetPaneAreaHeight(345);
  EXPECT_EQ(Form1->Chart1->Height(), 114);
  EXPECT_EQ(Form1->Chart2->Height(), 114);
  EXPECT_EQ(Form1->Splitter1->geometry().top(), 114);
  EXPECT_EQ(Form1->Splitter2->geometry().top(), 345 - 114 - 3);

  // Two panes: the drag lasts until the next view change, which shares again.
  ShowPanes(true, true, false);
  drag(Form1->Splitter1, -50);
  EXPECT_EQ(Form1->Chart1->Height(), 171 - 50);
  ShowPanes(true, true, false);
  EXPECT_EQ(Form1->Chart1->Height(), 171);
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(ViewsTest, NameColumnFollowsTheGridWidthExceptForGridAndBars) {
  StartWithSelection();
  // Widen the window while the grid is hidden: the rule still runs, on the hidden grid's width.
  Form1->resize(Form1->width() + 100, Form1->height());
  QApplication::processEvents();
  const int before = Form1->StringGrid1->ColWidths(0);
  EXPECT_EQ(before, Form1->StringGrid1->Width() - 100);

  ShowPanes(false, true, true);
  ASSERT_TRUE(Form1->StringGrid1->isVisible());
  EXPECT_EQ(Form1->StringGrid1->Width(), 628);
  EXPECT_EQ(Form1->StringGrid1->ColWidths(0), before);  // no rule on this switch

  ShowPanes(true, true, false);  // every other switch to the grid applies it
  EXPECT_EQ(Form1->StringGrid1->ColWidths(0), 628 - 100);

  Form1->StringGrid1->SetColWidths(0, 50);
  ShowPanes(false, true, true);
  EXPECT_EQ(Form1->StringGrid1->ColWidths(0), 50);
  SetPaneAreaHeight(350);  // a resize applies it again
  EXPECT_EQ(Form1->StringGrid1->ColWidths(0), 628 - 100);
}

TEST_F(ViewsTest, EverySwitchRunsTheReport) {
  StartWithSelection();
  for (const Arrangement& arrangement : kArrangements) {
    SCOPED_TRACE(Describe(arrangement));
    Form1->Label8->SetCaption("");
    Form1->Series1->Clear();
    Form1->Series2->Clear();
    Form1->StringGrid1->SetRowCount(2);
    Form1->StringGrid1->Cols(0)->Clear();
    ShowPanes(arrangement.Pie, arrangement.List, arrangement.Bars);
    EXPECT_EQ(Form1->Label8->Caption(), target);
    EXPECT_EQ(Form1->Label9->Caption(), "2.08 KB");
    EXPECT_EQ(Form1->Series1->Count(), arrangement.Pie ? 2 : 0);
    EXPECT_EQ(Form1->Series2->Count(), arrangement.Bars ? 3 : 0);
    if (arrangement.List) {
      ASSERT_EQ(Form1->StringGrid1->RowCount(), 4);
      EXPECT_EQ(Form1->StringGrid1->Cells(0, 3), "c");
      EXPECT_EQ(Form1->StringGrid1->Cells(1, 2), "1.95 KB");
    } else {
      EXPECT_EQ(Form1->StringGrid1->Cells(0, 1), "");
    }
  }
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(ViewsTest, WithoutPanesTheAreaIsBlueAndItsMenuStillOpens) {
  StartWithSelection();
  Choose(Form1->Kolko1);  // the last check mark goes
  ASSERT_FALSE(Form1->Kolko1->Checked());
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Form1->Label8->Caption(), target);  // the report still ran

  const QImage area = Grab(Form1->Panel5);
  for (const QPoint p : {QPoint(1, 1), QPoint(264, 171), QPoint(526, 340), QPoint(10, 300)}) {
    EXPECT_EQ(PixelAt(area, p.x(), p.y()), qRgb(0, 138, 204) & 0xFFFFFF) << p.x() << "," << p.y();
  }

  // A right click on the empty area opens the view menu; choosing "Wykres" brings the pie back.
  QMenu* menu = Form1->PopupMenu2->Menu();
  QTest::mouseClick(Form1->windowHandle(), Qt::RightButton, {},
                    Form1->Panel5->mapTo(Form1, QPoint(200, 150)));
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activePopupWidget(), menu);
  const QRect item = menu->actionGeometry(Form1->Kolko1->Action());
  QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, item.center());
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(Form1->Kolko1->Checked());
  EXPECT_TRUE(Form1->PieShown());
  ExpectArrangement(kArrangements[0]);
  EXPECT_TRUE(exceptions.empty());
}

// The grid's columns are together two grid lines wider than the grid; without a horizontal
// scroll bar nothing may scroll them sideways, also not Qt bringing the focused current cell
// into view after the name column's width changes.
TEST_F(ViewsTest, FocusedGridKeepsItsLeftEdgeThroughEverySwitch) {
  StartWithSelection();
  ShowPanes(false, true, false);
  TStringGrid* grid = Form1->StringGrid1;
  // A click into the size column focuses the grid and makes that column the current one.
  Form1->activateWindow();
  const TRect size = grid->CellRect(1, 2);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->viewport()->mapFrom(grid, QPoint(size.Left + 20, size.Top + 5)));
  QApplication::processEvents();
  ASSERT_TRUE(grid->hasFocus());
  ASSERT_EQ(grid->Row(), 2);
  EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
  for (const Arrangement& arrangement : kArrangements) {
    if (!arrangement.List) continue;
    SCOPED_TRACE(Describe(arrangement));
    ShowPanes(arrangement.Pie, arrangement.List, arrangement.Bars);
    ASSERT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
    for (int row = 0; row < grid->RowCount(); ++row) {
      EXPECT_EQ(grid->CellRect(0, row).Left, 0) << "row " << row;
    }
  }
}

}  // namespace
}  // namespace apptest
