// The view table: for each combination of the view flags, which panes show, how they share
// Panel5 and where the splitters go.
#include <gtest/gtest.h>

#include <vector>

#include "app/PaneLayout.h"

namespace {

// Pie, list, bars: the same order as the flag bits 4, 2 and 1 in the tests below, so an index
// means the same pane in both.
std::vector<PanePlace> Places(const PaneArrangement& panes) {
  return {panes.Pie, panes.List, panes.Bars};
}

// Goes through all eight combinations. Flags 5, for example, is pie and bars without the list: two
// panes shown, one of them filling. With flags 0 nothing is shown and nothing may fill.
TEST(PaneLayout, ExactlyTheSwitchedOnPanesAreArrangedAndOneOfThemFills) {
  for (int flags = 0; flags < 8; ++flags) {
    const bool on[] = {(flags & 4) != 0, (flags & 2) != 0, (flags & 1) != 0};
    const std::vector<PanePlace> places = Places(ArrangePanes(on[0], on[1], on[2]));
    int shown = 0;
    int filling = 0;
    for (int pane = 0; pane < 3; ++pane) {
      EXPECT_EQ(places[pane].Align != alNone, on[pane]) << flags << " pane " << pane;
      shown += on[pane] ? 1 : 0;
      filling += places[pane].Align == alClient ? 1 : 0;
    }
    EXPECT_EQ(filling, shown == 0 ? 0 : 1) << flags;
  }
}

TEST(PaneLayout, EveryOtherShownPaneGetsAnEqualShareAndASplitterOfItsOwn) {
  for (int flags = 0; flags < 8; ++flags) {
    const PaneArrangement panes = ArrangePanes(flags & 4, flags & 2, flags & 1);
    const std::vector<PanePlace> places = Places(panes);
    int shown = 0;
    for (const PanePlace& place : places) shown += place.Align != alNone ? 1 : 0;
    int splitters = 0;
    for (const PanePlace& place : places) {
      // A hidden pane takes no room and the filling one takes what is left, so neither has a share
      // or a splitter.
      if (place.Align == alNone || place.Align == alClient) {
        EXPECT_EQ(place.Share, 0) << flags;
        EXPECT_EQ(place.Splitter, 0) << flags;
        continue;
      }
      EXPECT_EQ(place.Share, shown) << flags;  // two panes: halves; three: thirds
      EXPECT_NE(place.Splitter, 0) << flags;
      ++splitters;
    }
    EXPECT_EQ(splitters, shown > 0 ? shown - 1 : 0) << flags;
    // Also shows that no splitter serves two panes: with three shown, two panes on the same
    // splitter would add up to 1 here instead of 2.
    EXPECT_EQ(panes.UsesSplitter(1) + panes.UsesSplitter(2), splitters) << flags;
  }
}

TEST(PaneLayout, WithAllThreeThePieIsOnTopAndTheBarsAtTheBottom) {
  const PaneArrangement panes = ArrangePanes(true, true, true);
  EXPECT_EQ(panes.Pie.Align, alTop);
  EXPECT_EQ(panes.Pie.Splitter, 1);
  EXPECT_EQ(panes.List.Align, alClient);
  EXPECT_EQ(panes.Bars.Align, alBottom);
  EXPECT_EQ(panes.Bars.Splitter, 2);
  // Of two panes the upper one is on top, with the second splitter below it unless the grid
  // fills beneath the pie.
  EXPECT_EQ(ArrangePanes(true, true, false).Pie.Splitter, 1);
  // Here the bars fill beneath the pie, so it takes splitter 2, not 1 as with the list.
  EXPECT_EQ(ArrangePanes(true, false, true).Pie.Splitter, 2);
  EXPECT_EQ(ArrangePanes(false, true, true).List.Align, alTop);
  EXPECT_EQ(ArrangePanes(false, true, true).List.Splitter, 2);
}

// The expected values follow integer division at each step: 342 / 2 = 171, less 3 / 2 = 1, gives
// 170, and 342 / 3 = 114 less 1 gives 113. The height 343 loses its remainder and gives the same;
// 345 gives 172 - 1 = 171 and 115 - 1 = 114.
TEST(PaneLayout, SharesAreHalvesAndThirdsLessHalfASplitter) {
  const struct {
    int PanelHeight;
    int Half;
    int Third;
  } cases[] = {{342, 170, 113}, {343, 170, 113}, {345, 171, 114}};
  for (const auto& c : cases) {
    EXPECT_EQ(ShareHeight(2, c.PanelHeight, 3), c.Half) << c.PanelHeight;
    EXPECT_EQ(ShareHeight(3, c.PanelHeight, 3), c.Third) << c.PanelHeight;
  }
}

}  // namespace
