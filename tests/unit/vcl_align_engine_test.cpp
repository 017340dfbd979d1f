// The alignment engine on its own: rectangles in, rectangles out.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "vcl/AlignEngine.h"

// Feeds rectangles to AlignControls and compares the rectangles it returns, one for each child in
// the order the children were passed. Two tables cover stacked and client children, and children
// held by anchors; single tests add bevels, minimum sizes and a child without design parent sizes.
// PaneArea then keeps five children between calls and writes each result back as the next call's
// input, so the outcome can depend on the order of the steps. Its Show switches panes, Arrangement
// turns the result into text, and the PaneSequences tests compare that text with kViews from
// different starting states.
void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height() << ")";
}

namespace {

// Takes a width and a height, while TRect itself holds edges: R(20, 30, 80, 10) has Right 100 and
// Bottom 40. A TRect written with braces in these tests gives the edges directly.
TRect R(int left, int top, int width, int height) {
  return TRect{left, top, left + width, top + height};
}

// Gives the same text as PrintTo, but as a string, for the messages streamed into failed
// expectations.
std::string Show(const TRect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + " " +
         std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + ")";
}

// The design bounds start equal to the current bounds. The design parent size is left as
// AlignChild sets it, so a test of anchors has to fill in DesignParentWidth and DesignParentHeight
// itself.
AlignChild Aligned(TAlign align, const TRect& bounds, bool visible = true) {
  AlignChild c;
  c.Align = align;
  c.Bounds = bounds;
  c.DesignBounds = bounds;
  c.Visible = visible;
  return c;
}

struct LayoutCase {
  const char* name;
  int width;
  int height;
  std::vector<AlignChild> children;
  // Index into children of the control whose change caused the layout, or -1 for none; it matters
  // when two controls tie.
  int changed;
  // In the order of children, not in the order on screen: FiveAlignments lists the client control
  // first although it lies in the middle.
  std::vector<TRect> expected;
};

class AlignLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AlignLayout, PlacesEveryChild) {
  const LayoutCase& c = GetParam();
  // The area to fill is the whole parent here, so both arguments describe the same size. The bevel
  // test below is the one where they differ.
  const std::vector<TRect> got =
      AlignControls(R(0, 0, c.width, c.height), c.width, c.height, c.children, c.changed);
  // Has to stop the test on a mismatch, because the loop indexes expected by the size of got.
  ASSERT_EQ(got.size(), c.expected.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], c.expected[i])
        << "child " << i << ": got " << Show(got[i]) << ", want " << Show(c.expected[i]);
}

// FiveAlignments in numbers: top 10 and bottom 20 leave 70 of the 100 in height, starting at 10;
// left 30 and right 40 leave 130 of the 200 in width, starting at 30. In NoNegativeSizes the two
// tops use 30 of 20, so the client control starts at 30 with height 0 instead of -10. The case
// names become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, AlignLayout,
    ::testing::Values(
        // Top and bottom span the whole width, left and right the height between them, the
        // client control takes what is left.
        LayoutCase{"FiveAlignments",
                   200,
                   100,
                   {Aligned(alClient, R(5, 5, 1, 1)), Aligned(alLeft, R(0, 0, 30, 7)),
                    Aligned(alRight, R(0, 0, 40, 7)), Aligned(alTop, R(0, 50, 9, 10)),
                    Aligned(alBottom, R(0, 0, 9, 20))},
                   -1,
                   {R(30, 10, 130, 70), R(0, 10, 30, 70), R(160, 10, 40, 70), R(0, 0, 200, 10),
                    R(0, 80, 200, 20)}},
        // Of two top-aligned controls the one with the smaller Top lies higher, whatever the
        // creation order.
        LayoutCase{"TopOrderedByTop",
                   100,
                   100,
                   {Aligned(alTop, R(0, 40, 100, 10)), Aligned(alTop, R(0, 5, 100, 20))},
                   -1,
                   {R(0, 20, 100, 10), R(0, 0, 100, 20)}},
        // Equal tops: creation order.
        LayoutCase{"TopTieCreationOrder",
                   100,
                   100,
                   {Aligned(alTop, R(0, 0, 100, 10)), Aligned(alTop, R(0, 0, 100, 20))},
                   -1,
                   {R(0, 0, 100, 10), R(0, 10, 100, 20)}},
        // Equal tops: the control whose change caused the layout goes first.
        LayoutCase{"TopTieChangedFirst",
                   100,
                   100,
                   {Aligned(alTop, R(0, 0, 100, 10)), Aligned(alTop, R(0, 0, 100, 20))},
                   1,
                   {R(0, 20, 100, 10), R(0, 0, 100, 20)}},
        // Of two bottom-aligned controls the one whose bottom edge is lower lies lower.
        LayoutCase{"BottomOrderedByBottomEdge",
                   100,
                   100,
                   {Aligned(alBottom, R(0, 10, 100, 5)), Aligned(alBottom, R(0, 50, 100, 30))},
                   -1,
                   {R(0, 65, 100, 5), R(0, 70, 100, 30)}},
        LayoutCase{"LeftOrderedByLeft",
                   100,
                   50,
                   {Aligned(alLeft, R(60, 0, 10, 50)), Aligned(alLeft, R(2, 0, 20, 50))},
                   -1,
                   {R(20, 0, 10, 50), R(0, 0, 20, 50)}},
        LayoutCase{"RightOrderedByRightEdge",
                   100,
                   50,
                   {Aligned(alRight, R(80, 0, 20, 50)), Aligned(alRight, R(0, 0, 10, 50))},
                   -1,
                   {R(80, 0, 20, 50), R(70, 0, 10, 50)}},
        // Hidden controls take no space and keep their rectangles.
        LayoutCase{"HiddenTakeNoSpace",
                   100,
                   100,
                   {Aligned(alTop, R(0, 0, 100, 30), false), Aligned(alTop, R(0, 30, 100, 10)),
                    Aligned(alClient, R(0, 0, 1, 1)), Aligned(alBottom, R(3, 4, 5, 6), false)},
                   -1,
                   {R(0, 0, 100, 30), R(0, 0, 100, 10), R(0, 10, 100, 90), R(3, 4, 5, 6)}},
        // With no room left the stacked controls overflow, but no size goes negative.
        LayoutCase{"NoNegativeSizes",
                   100,
                   20,
                   {Aligned(alTop, R(0, 0, 100, 15)), Aligned(alTop, R(0, 20, 100, 15)),
                    Aligned(alClient, R(0, 0, 1, 1))},
                   -1,
                   {R(0, 0, 100, 15), R(0, 15, 100, 15), R(0, 30, 100, 0)}}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return p.param.name; });

TEST(AlignEngine, AlignedControlsShareTheAreaInsideTheBevels) {
  const std::vector<AlignChild> children = {Aligned(alClient, R(0, 0, 5, 5))};
  // The area is given by its edges, two units in from each side of a 100x50 parent, and the client
  // control must fill exactly that 96x46, not the parent.
  const std::vector<TRect> got = AlignControls(TRect{2, 2, 98, 48}, 100, 50, children);
  EXPECT_EQ(got[0], (TRect{2, 2, 98, 48}));
}

TEST(AlignEngine, MinimumSizeHoldsForStackedAndClientControls) {
  AlignChild top = Aligned(alTop, R(0, 0, 100, 5));
  // The raised height also counts for what follows: the control takes 12 instead of 5, so the
  // client control starts at 12.
  top.Constraints.MinHeight = 12;
  AlignChild client = Aligned(alClient, R(0, 0, 1, 1));
  // Only 100x28 is left under the top control, so both minimums win over the free space and the
  // client control reaches beyond the 100x40 parent.
  client.Constraints.MinHeight = 50;
  client.Constraints.MinWidth = 150;
  const std::vector<TRect> got = AlignControls(R(0, 0, 100, 40), 100, 40, {top, client});
  EXPECT_EQ(got[0], R(0, 0, 100, 12));
  EXPECT_EQ(got[1], R(0, 12, 150, 50));
}

// Anchors keep the distances measured at the design bounds, for a parent that grows and one that
// shrinks.
struct AnchorCase {
  const char* name;
  TAnchors anchors;
  // The parent's size at layout time, to be compared with the 200x100 it was designed in.
  int parentWidth;
  int parentHeight;
  TRect expected;
};

class AnchorLayout : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(AnchorLayout, KeepsDistances) {
  const AnchorCase& c = GetParam();
  // Designed at 20,30 80x10 in a 200x100 parent: 100 from the right, 60 from the bottom.
  AlignChild child = Aligned(alNone, R(20, 30, 80, 10));
  child.Anchors = c.anchors;
  child.DesignParentWidth = 200;
  child.DesignParentHeight = 100;
  const std::vector<TRect> got =
      AlignControls(R(0, 0, c.parentWidth, c.parentHeight), c.parentWidth, c.parentHeight, {child});
  EXPECT_EQ(got[0], c.expected) << "got " << Show(got[0]);
}

// With both sides anchored the size absorbs the change: at width 300 the right edge stays 100 from
// the parent's, so the width is 300 - 100 - 20 = 180. At width 50 that sum is negative and the
// width stops at 0. With only the far side anchored the control moves: 250 - 100 - 80 = 70. With
// neither side anchored the centre keeps its share of the width: 60 of 200 becomes 120 of 400,
// which puts Left at 80.
INSTANTIATE_TEST_SUITE_P(
    Table, AnchorLayout,
    ::testing::Values(
        AnchorCase{"LeftTopStays", akLeft | akTop, 300, 150, R(20, 30, 80, 10)},
        AnchorCase{"LeftRightGrows", akLeft | akTop | akRight, 300, 150, R(20, 30, 180, 10)},
        AnchorCase{"LeftRightShrinks", akLeft | akTop | akRight, 150, 100, R(20, 30, 30, 10)},
        AnchorCase{"LeftRightNeverNegative", akLeft | akTop | akRight, 50, 100, R(20, 30, 0, 10)},
        AnchorCase{"RightOnlyMoves", akTop | akRight, 250, 100, R(70, 30, 80, 10)},
        AnchorCase{"BottomOnlyFollowsBottom", akLeft | akBottom, 200, 130, R(20, 60, 80, 10)},
        AnchorCase{"BottomOnlyShrinking", akLeft | akBottom, 200, 80, R(20, 10, 80, 10)},
        AnchorCase{"TopBottomGrowsHeight", akLeft | akTop | akBottom, 200, 180, R(20, 30, 80, 90)},
        AnchorCase{"TopBottomShrinksHeight", akLeft | akTop | akBottom, 200, 95, R(20, 30, 80, 5)},
        AnchorCase{"NeitherSideKeepsCentre", akTop, 400, 100, R(80, 30, 80, 10)}),
    [](const ::testing::TestParamInfo<AnchorCase>& p) { return p.param.name; });

TEST(AlignEngine, AnchoredWidthRespectsMinimum) {
  AlignChild child = Aligned(alNone, R(10, 10, 50, 10));
  child.Anchors = akLeft | akTop | akRight;
  child.DesignParentWidth = 100;
  child.DesignParentHeight = 100;
  // The right edge is designed 40 from the parent's, so a parent 60 wide would leave a width of
  // 10. The minimum lifts it to 40, and Left stays at 10.
  child.Constraints.MinWidth = 40;
  const std::vector<TRect> got = AlignControls(R(0, 0, 60, 100), 60, 100, {child});
  EXPECT_EQ(got[0], R(10, 10, 40, 10));
}

TEST(AlignEngine, UnmeasuredControlStaysWhereItIs) {
  // No design parent size is set, so there are no distances to keep: even with all four anchors in
  // a much larger parent, the bounds must come back unchanged.
  AlignChild child = Aligned(alNone, R(7, 8, 9, 10));
  child.Anchors = akLeft | akTop | akRight | akBottom;
  const std::vector<TRect> got = AlignControls(R(0, 0, 500, 500), 500, 500, {child});
  EXPECT_EQ(got[0], R(7, 8, 9, 10));
}

// The pane area of the main window: the steps that switch panes on and off, run against the
// engine the way the controls run them (each change lays the parent out again at once, with the
// changed control first among ties).
class PaneArea {
 public:
  // These values index children_ and kNames, so the add calls in the constructor and the names in
  // Arrangement must keep the same order. The order also settles ties between equal positions.
  enum { Splitter1, Splitter2, Chart1, Chart2, Grid };  // creation order

  explicit PaneArea(int height) : height_(height) {
    const auto add = [&](TAlign align, TRect bounds, bool visible) {
      children_.push_back(Aligned(align, bounds, visible));
    };
    // The starting rectangles tile a height of 342 without gaps: 120, 3, 92, 3 and 124. Only
    // Chart1 is visible, and the hidden ones keep their places until they are shown.
    add(alTop, R(0, 120, 528, 3), false);       // Splitter1
    add(alBottom, R(0, 215, 528, 3), false);    // Splitter2
    add(alTop, R(0, 0, 528, 120), true);        // Chart1
    add(alBottom, R(0, 218, 528, 124), false);  // Chart2
    add(alClient, R(0, 123, 528, 92), false);   // StringGrid1
    // No control has changed yet, hence -1.
    Layout(-1);
    SetAlign(Chart1, alClient);  // as the window starts
  }

  void SetAlign(int i, TAlign a) {
    children_[i].Align = a;
    Layout(i);
  }
  void SetVisible(int i, bool v) {
    children_[i].Visible = v;
    Layout(i);
  }
  // Moves only the bottom edge; the layout that follows then decides the position. It has a
  // lasting effect only on a control whose alignment leaves the height alone, such as alTop or
  // alBottom.
  void SetHeight(int i, int h) {
    TRect& b = children_[i].Bounds;
    b.Bottom = b.Top + h;
    Layout(i);
  }
  // For a stacked control the new Top is only a sort key: the layout at the end puts the control
  // against its neighbours at once.
  void SetTop(int i, int t) {
    TRect& b = children_[i].Bounds;
    // Read before Top changes, since the height is derived from the two edges.
    const int h = b.Height();
    b.Top = t;
    b.Bottom = t + h;
    Layout(i);
  }
  int Top(int i) const { return children_[i].Bounds.Top; }
  int Height(int i) const { return children_[i].Bounds.Height(); }
  const TRect& Bounds(int i) const { return children_[i].Bounds; }
  bool Visible(int i) const { return children_[i].Visible; }

  // The view switch: flags to visibility, then the arrangement steps of the combination.
  void Show(bool pie, bool list, bool bars) {
    SetVisible(Chart1, pie);
    SetVisible(Grid, list);
    SetVisible(Chart2, bars);
    // Half a splitter, rounded down: 3 / 2 gives 1. It is taken off each pane's share of the
    // height.
    const int s = Height(Splitter1) / 2;
    // Puts the splitter directly under a pane. Its Top goes one past the pane's bottom edge first,
    // so that it sorts after the pane once it has the same alignment; the layout then closes the
    // gap. For a pane at 0 with height 170 the splitter is set to 171 and ends at 170. The pane's
    // alignment is read at the call, so it must be set before.
    const auto below = [&](int pane, int splitter) {
      SetTop(splitter, Top(pane) + Height(pane) + 1);
      SetAlign(splitter, children_[pane].Align);
      SetVisible(splitter, true);
    };
    if (pie && !list && !bars) {
      // With both splitters and the other panes hidden, the client alignment gives the one visible
      // pane the whole area.
      SetVisible(Splitter1, false);
      SetVisible(Splitter2, false);
      SetAlign(Chart1, alClient);
    } else if (!pie && list && !bars) {
      SetVisible(Splitter1, false);
      SetVisible(Splitter2, false);
      SetAlign(Grid, alClient);
    } else if (!pie && !list && bars) {
      SetVisible(Splitter1, false);
      SetVisible(Splitter2, false);
      SetAlign(Chart2, alClient);
    } else if (pie && list && !bars) {
      SetVisible(Splitter2, false);
      // Must come before the height: while the pane is alClient, the layout inside SetHeight would
      // stretch it over the free space again and the new height would be lost.
      SetAlign(Chart1, alTop);
      // At height 342 this is 171 - 1 = 170. The splitter takes 3 and the client pane below gets
      // the remaining 169.
      SetHeight(Chart1, height_ / 2 - s);
      below(Chart1, Splitter1);
      SetAlign(Grid, alClient);
    } else if (pie && !list && bars) {
      SetVisible(Splitter1, false);
      SetAlign(Chart1, alTop);
      SetHeight(Chart1, height_ / 2 - s);
      below(Chart1, Splitter2);
      SetAlign(Chart2, alClient);
    } else if (!pie && list && bars) {
      SetVisible(Splitter1, false);
      SetAlign(Grid, alTop);
      SetHeight(Grid, height_ / 2 - s);
      below(Grid, Splitter2);
      SetAlign(Chart2, alClient);
    } else if (pie && list && bars) {
      SetAlign(Chart1, alTop);
      // At height 342 this is 114 - 1 = 113, for the top and the bottom pane alike. The grid
      // between them gets what the two panes and two splitters leave: 342 - 226 - 6 = 110.
      SetHeight(Chart1, height_ / 3 - s);
      below(Chart1, Splitter1);
      SetAlign(Grid, alClient);
      SetAlign(Chart2, alBottom);
      SetHeight(Chart2, height_ / 3 - s);
      // Bottom-aligned controls are ordered by their bottom edge. One above Chart2's top, a
      // splitter 3 high ends well before Chart2's own bottom edge, so it is stacked above the
      // pane: 229 - 3 = 226.
      SetTop(Splitter2, Top(Chart2) - 1);
      SetAlign(Splitter2, alBottom);
      SetVisible(Splitter2, true);
    } else {
      // No pane is left to separate, so the splitters go too and Arrangement returns an empty
      // text.
      SetVisible(Splitter1, false);
      SetVisible(Splitter2, false);
    }
  }

  // The visible controls from top to bottom, each with its place, e.g. "Chart1 0+170".
  std::string Arrangement() const {
    static const char* const kNames[] = {"Splitter1", "Splitter2", "Chart1", "Chart2",
                                         "StringGrid1"};
    std::vector<int> shown;
    for (int i = 0; i < static_cast<int>(children_.size()); ++i)
      if (children_[i].Visible) shown.push_back(i);
    // Controls with equal tops stay in creation order, because shown was filled by rising index
    // and the sort is stable.
    std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) { return Top(a) < Top(b); });
    std::string text;
    for (int i : shown) {
      if (!text.empty()) text += ", ";
      text +=
          std::string(kNames[i]) + " " + std::to_string(Top(i)) + "+" + std::to_string(Height(i));
    }
    return text;
  }

 private:
  // Writes every result back into Bounds, so the next layout sorts by where this one left the
  // controls. Hidden controls keep their old rectangles, which is how earlier views can reach into
  // later ones.
  void Layout(int changed) {
    const std::vector<TRect> rects =
        AlignControls(R(0, 0, 528, height_), 528, height_, children_, changed);
    for (std::size_t i = 0; i < rects.size(); ++i) children_[i].Bounds = rects[i];
  }

  int height_;
  std::vector<AlignChild> children_;
};

struct ViewCase {
  bool pie, list, bars;
  const char* arrangement;
};

// All eight combinations. In each one with a pane the heights add up to 342, as in
// 113+3+110+3+113, and the client pane takes whatever the divisions leave over.
const ViewCase kViews[] = {
    {true, false, false, "Chart1 0+342"},
    {false, true, false, "StringGrid1 0+342"},
    {false, false, true, "Chart2 0+342"},
    {true, true, false, "Chart1 0+170, Splitter1 170+3, StringGrid1 173+169"},
    {true, false, true, "Chart1 0+170, Splitter2 170+3, Chart2 173+169"},
    {false, true, true, "StringGrid1 0+170, Splitter2 170+3, Chart2 173+169"},
    {true, true, true,
     "Chart1 0+113, Splitter1 113+3, StringGrid1 116+110, Splitter2 226+3, Chart2 229+113"},
    {false, false, false, ""},
};

// Labels a failed combination, such as "pie/-/bars".
std::string Name(const ViewCase& v) {
  return std::string(v.pie ? "pie" : "-") + "/" + (v.list ? "list" : "-") + "/" +
         (v.bars ? "bars" : "-");
}

TEST(PaneSequences, EachCombinationFromTheStartGivesItsArrangement) {
  for (const ViewCase& v : kViews) {
    PaneArea area(342);
    area.Show(v.pie, v.list, v.bars);
    EXPECT_EQ(area.Arrangement(), v.arrangement) << Name(v);
  }
}

// Every combination reached from every other one: the splitters' remembered alignments and the
// hidden panes' stale places must never change the outcome.
TEST(PaneSequences, EachCombinationFromEveryOtherGivesItsArrangement) {
  for (const ViewCase& from : kViews) {
    for (const ViewCase& to : kViews) {
      PaneArea area(342);
      area.Show(from.pie, from.list, from.bars);
      area.Show(to.pie, to.list, to.bars);
      EXPECT_EQ(area.Arrangement(), to.arrangement) << Name(from) << " then " << Name(to);
    }
  }
}

// One area lives through all 24 switches, so leftovers can pile up over the rounds. A mismatch
// ends the test, since each later step would start from the wrong state.
TEST(PaneSequences, LongWalkThroughAllCombinations) {
  PaneArea area(342);
  for (int round = 0; round < 3; ++round) {
    for (const ViewCase& v : kViews) {
      area.Show(v.pie, v.list, v.bars);
      ASSERT_EQ(area.Arrangement(), v.arrangement) << "round " << round << ", " << Name(v);
    }
  }
}

// The same splitter changes sides: under the pie it is top-aligned at 342 / 2 - 1 = 170, with
// three panes it is bottom-aligned above the bars at 342 - 113 - 3 = 226.
TEST(PaneSequences, SplitterTwoMovesFromBelowThePieToAboveTheBars) {
  PaneArea area(342);
  area.Show(true, false, true);
  EXPECT_EQ(area.Top(PaneArea::Splitter2), 170);
  area.Show(true, true, true);
  EXPECT_EQ(area.Top(PaneArea::Splitter2), 226);
  EXPECT_EQ(area.Top(PaneArea::Splitter1), 113);
  EXPECT_EQ(area.Bounds(PaneArea::Chart2), R(0, 229, 528, 113));
}

TEST(PaneSequences, SharesFollowTheHeight) {
  struct {
    int h, half, third;
  } const cases[] = {{342, 170, 113}, {343, 170, 113}, {345, 171, 114}};
  for (const auto& c : cases) {
    PaneArea two(c.h);
    two.Show(true, true, false);
    EXPECT_EQ(two.Height(PaneArea::Chart1), c.half) << c.h;
    PaneArea three(c.h);
    three.Show(true, true, true);
    EXPECT_EQ(three.Height(PaneArea::Chart1), c.third) << c.h;
    EXPECT_EQ(three.Height(PaneArea::Chart2), c.third) << c.h;
  }
}

}  // namespace
