// Alignment and anchors on real controls: a window laid out like the main window, resized.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <ostream>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height() << ")";
}

namespace {

TRect R(int left, int top, int width, int height) {
  return TRect{left, top, left + width, top + height};
}

// Panels that only group and align, as in the program's windows.
TPanel* FlatPanel(QWidget* parent) {
  auto* panel = new TPanel(parent);
  panel->SetBevelOuter(bvNone);
  return panel;
}

// The main window's frame: a navigation column on the left with a list that grows and a link
// that follows the bottom, and on the right a header strip over a pane area.
struct MainLikeWindow {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TPanel* column;
  TPanel* list;  // stands for the directory list
  TLabel* link;
  TPanel* right;
  TPanel* header;
  TBevel* headerLine;
  TPanel* driveBlock;
  TLabel* path;
  TLabel* fixedLabel;
  TPanel* panes;

  // sizeFirst: the window's client size is set before its controls, as a layout reads; else last.
  explicit MainLikeWindow(bool sizeFirst = true) {
    if (sizeFirst) {
      form->SetClientWidth(753);
      form->SetClientHeight(453);
    }
    column = FlatPanel(form.get());
    column->SetBounds(0, 0, 225, 453);
    column->SetAlign(alLeft);
    link = new TLabel(column);
    link->SetBounds(16, 432, 57, 14);
    link->SetAnchors(akLeft | akBottom);
    link->SetCaption("o programie");
    list = FlatPanel(column);
    list->SetBounds(16, 120, 193, 305);
    list->SetAnchors(akLeft | akTop | akBottom);
    right = FlatPanel(form.get());
    right->SetBounds(225, 0, 528, 453);
    right->SetAlign(alClient);
    header = FlatPanel(right);
    header->SetBounds(0, 0, 528, 111);
    header->SetAlign(alTop);
    fixedLabel = new TLabel(header);
    fixedLabel->SetBounds(64, 8, 84, 14);
    path = new TLabel(header);
    path->SetAutoSize(false);
    path->SetBounds(80, 24, 169, 14);
    path->SetAnchors(akLeft | akTop | akRight);
    headerLine = new TBevel(header);
    headerLine->SetBounds(0, 107, 528, 4);
    headerLine->SetAlign(alBottom);
    driveBlock = FlatPanel(header);
    driveBlock->SetBounds(261, 0, 267, 107);
    driveBlock->SetAlign(alRight);
    panes = FlatPanel(right);
    panes->SetBounds(0, 111, 528, 342);
    panes->SetAlign(alClient);
    if (!sizeFirst) {
      form->SetClientWidth(753);
      form->SetClientHeight(453);
    }
    form->FireCreate();
  }

  void Resize(int w, int h) {
    form->SetClientWidth(w);
    form->SetClientHeight(h);
  }
};

void ExpectDesignPlaces(const MainLikeWindow& w) {
  EXPECT_EQ(w.column->BoundsRect(), R(0, 0, 225, 453));
  EXPECT_EQ(w.right->BoundsRect(), R(225, 0, 528, 453));
  EXPECT_EQ(w.header->BoundsRect(), R(0, 0, 528, 111));
  EXPECT_EQ(w.headerLine->BoundsRect(), R(0, 107, 528, 4));
  EXPECT_EQ(w.driveBlock->BoundsRect(), R(261, 0, 267, 107));
  EXPECT_EQ(w.panes->BoundsRect(), R(0, 111, 528, 342));
  EXPECT_EQ(w.list->BoundsRect(), R(16, 120, 193, 305));
  EXPECT_EQ(w.link->Top(), 432);
  EXPECT_EQ(w.path->BoundsRect(), R(80, 24, 169, 14));
}

TEST(Layout, DesignPlacesHoldAtDesignSize) {
  MainLikeWindow w;
  ExpectDesignPlaces(w);
}

// Anchors are measured against the design sizes even when the window gets its size last.
TEST(Layout, AnchorsMeasureDesignDistancesWhateverTheBuildOrder) {
  MainLikeWindow w(false);
  ExpectDesignPlaces(w);
  w.Resize(853, 553);
  EXPECT_EQ(w.link->Top(), 532);
  EXPECT_EQ(w.list->Height(), 405);
}

TEST(Layout, GrowingTheWindowGrowsTheFillingAndAnchoredControls) {
  MainLikeWindow w;
  w.Resize(853, 553);
  EXPECT_EQ(w.column->BoundsRect(), R(0, 0, 225, 553));  // the column keeps its width
  EXPECT_EQ(w.list->BoundsRect(), R(16, 120, 193, 405));
  EXPECT_EQ(w.link->Top(), 532);
  EXPECT_EQ(w.right->BoundsRect(), R(225, 0, 628, 553));
  EXPECT_EQ(w.header->BoundsRect(), R(0, 0, 628, 111));
  EXPECT_EQ(w.driveBlock->BoundsRect(), R(361, 0, 267, 107));  // stays at the right end
  EXPECT_EQ(w.path->BoundsRect(), R(80, 24, 269, 14));
  EXPECT_EQ(w.path->Left() + w.path->Width() + 12, w.driveBlock->Left());
  EXPECT_EQ(w.fixedLabel->BoundsRect().Left, 64);
  EXPECT_EQ(w.panes->BoundsRect(), R(0, 111, 628, 442));
}

TEST(Layout, ShrinkingTheWindowShrinksThemAgain) {
  MainLikeWindow w;
  w.Resize(900, 600);
  w.Resize(700, 400);
  EXPECT_EQ(w.list->BoundsRect(), R(16, 120, 193, 252));
  EXPECT_EQ(w.link->Top(), 379);
  EXPECT_EQ(w.path->Width(), 116);
  EXPECT_EQ(w.driveBlock->BoundsRect(), R(208, 0, 267, 107));
  w.Resize(753, 453);
  ExpectDesignPlaces(w);
}

TEST(Layout, ShownWindowFollowsItsResizeEvents) {
  MainLikeWindow w;
  w.form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
  w.form->resize(803, 503);  // as the window manager would
  EXPECT_EQ(w.list->Height(), 355);
  EXPECT_EQ(w.link->Top(), 482);
  EXPECT_EQ(w.path->Width(), 219);
  EXPECT_EQ(w.panes->BoundsRect(), R(0, 111, 578, 392));
}

TEST(Layout, HidingAndShowingAnAlignedControlReflowsItsSiblings) {
  MainLikeWindow w;
  w.header->Hide();
  EXPECT_EQ(w.panes->BoundsRect(), R(0, 0, 528, 453));
  w.header->Show();
  EXPECT_EQ(w.panes->BoundsRect(), R(0, 111, 528, 342));
  w.driveBlock->Hide();
  EXPECT_FALSE(w.driveBlock->Visible());
  w.header->SetHeight(150);
  EXPECT_EQ(w.panes->BoundsRect(), R(0, 150, 528, 303));
  EXPECT_EQ(w.headerLine->BoundsRect(), R(0, 146, 528, 4));
}

TEST(Layout, PanelBevelsNarrowTheAreaOfAlignedChildren) {
  TForm form(nullptr);
  form.SetClientWidth(182);
  form.SetClientHeight(123);
  auto* panel = new TPanel(&form);
  panel->SetBevelInner(bvLowered);  // outer bevel raised by default: two rings
  panel->SetAlign(alClient);
  auto* inner = new TPanel(panel);
  inner->SetAlign(alClient);
  auto* label = new TLabel(panel);
  label->SetBounds(16, 8, 104, 16);
  form.FireCreate();
  EXPECT_EQ(panel->BoundsRect(), R(0, 0, 182, 123));
  EXPECT_EQ(inner->BoundsRect(), R(2, 2, 178, 119));
  EXPECT_EQ(label->Left(), 16);  // free controls keep their own place
}

// The pane area's view steps on real controls: each change lays the area out at once.
TEST(Layout, PaneStepsOnRealControls) {
  TForm form(nullptr);
  form.SetClientWidth(528);
  form.SetClientHeight(342);
  auto* area = FlatPanel(&form);
  area->SetBounds(0, 0, 528, 342);
  area->SetAlign(alClient);
  auto* splitter1 = new TSplitter(area);
  splitter1->SetBounds(0, 120, 528, 3);
  splitter1->SetAlign(alTop);
  splitter1->Hide();
  auto* splitter2 = new TSplitter(area);
  splitter2->SetBounds(0, 215, 528, 3);
  splitter2->SetAlign(alBottom);
  splitter2->Hide();
  auto* pie = FlatPanel(area);
  pie->SetBounds(0, 0, 528, 120);
  pie->SetAlign(alTop);
  auto* bars = FlatPanel(area);
  bars->SetBounds(0, 218, 528, 124);
  bars->SetAlign(alBottom);
  bars->Hide();
  auto* grid = FlatPanel(area);
  grid->SetBounds(0, 123, 528, 92);
  grid->SetAlign(alClient);
  grid->Hide();
  form.FireCreate();
  pie->SetAlign(alClient);
  EXPECT_EQ(pie->BoundsRect(), R(0, 0, 528, 342));

  // Pie and bars.
  bars->Show();
  splitter1->Hide();
  pie->SetAlign(alTop);
  pie->SetHeight(342 / 2 - 1);
  splitter2->SetTop(pie->Top() + pie->Height() + 1);
  splitter2->SetAlign(pie->Align());
  splitter2->Show();
  bars->SetAlign(alClient);
  EXPECT_EQ(pie->BoundsRect(), R(0, 0, 528, 170));
  EXPECT_EQ(splitter2->BoundsRect(), R(0, 170, 528, 3));
  EXPECT_EQ(bars->BoundsRect(), R(0, 173, 528, 169));
  EXPECT_EQ(splitter2->Cursor(), crVSplit);

  // Then the grid as well.
  grid->Show();
  pie->SetAlign(alTop);
  pie->SetHeight(342 / 3 - 1);
  splitter1->SetTop(pie->Top() + pie->Height() + 1);
  splitter1->SetAlign(pie->Align());
  splitter1->Show();
  grid->SetAlign(alClient);
  bars->SetAlign(alBottom);
  bars->SetHeight(342 / 3 - 1);
  splitter2->SetTop(bars->Top() - 1);
  splitter2->SetAlign(bars->Align());
  splitter2->Show();
  EXPECT_EQ(pie->BoundsRect(), R(0, 0, 528, 113));
  EXPECT_EQ(splitter1->BoundsRect(), R(0, 113, 528, 3));
  EXPECT_EQ(grid->BoundsRect(), R(0, 116, 528, 110));
  EXPECT_EQ(splitter2->BoundsRect(), R(0, 226, 528, 3));
  EXPECT_EQ(bars->BoundsRect(), R(0, 229, 528, 113));

  // A taller window: the filling pane takes the difference.
  form.SetClientHeight(400);
  EXPECT_EQ(grid->Height(), 168);
  EXPECT_EQ(bars->BoundsRect(), R(0, 287, 528, 113));
}

// A resize handler of one child that changes a sibling: the parent lays out that change too.
TEST(Layout, ChangesMadeByAChildsResizeHandlerAreLaidOut) {
  MainLikeWindow w;
  auto* strip = FlatPanel(w.panes);
  strip->SetBounds(0, 0, 528, 20);
  strip->SetAlign(alTop);
  auto* fill = FlatPanel(w.panes);
  fill->SetAlign(alClient);
  auto* footer = FlatPanel(w.panes);
  footer->SetBounds(0, 300, 528, 30);
  footer->SetAlign(alBottom);
  strip->OnResize = [&](TObject*) { footer->SetHeight(strip->Width() / 10); };
  w.Resize(853, 453);
  EXPECT_EQ(footer->Height(), 62);
  EXPECT_EQ(footer->Top(), 342 - 62);
  EXPECT_EQ(fill->BoundsRect(), R(0, 20, 628, 342 - 62 - 20));
}

TEST(Layout, ResizeHandlerRunsAfterTheControlsAreLaidOut) {
  MainLikeWindow w;
  int panesHeightSeen = -1;
  int calls = 0;
  w.form->OnResize = [&](TObject*) {
    ++calls;
    panesHeightSeen = w.panes->Height();
  };
  w.Resize(753, 500);
  EXPECT_EQ(panesHeightSeen, 389);
  const int callsAfterResize = calls;
  w.form->SetClientHeight(500);  // same size: no event
  EXPECT_EQ(calls, callsAfterResize);
}

}  // namespace
