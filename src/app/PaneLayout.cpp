#include "app/PaneLayout.h"

bool PaneArrangement::UsesSplitter(int splitter) const {
  return Pie.Splitter == splitter || List.Splitter == splitter || Bars.Splitter == splitter;
}

const PaneArrangement& ArrangePanes(bool showPie, bool showList, bool showBars) {
  // Indexed by pie, list and bars as the bits 4, 2 and 1. A top pane has its splitter below it,
  // the bottom one above it.
  static const PaneArrangement kArrangements[8] = {
      {},
      {.Bars = {alClient}},
      {.List = {alClient}},
      {.List = {alTop, 2, 2}, .Bars = {alClient}},
      {.Pie = {alClient}},
      {.Pie = {alTop, 2, 2}, .Bars = {alClient}},
      {.Pie = {alTop, 2, 1}, .List = {alClient}},
      {.Pie = {alTop, 3, 1}, .List = {alClient}, .Bars = {alBottom, 3, 2}},
  };
  return kArrangements[(showPie ? 4 : 0) | (showList ? 2 : 0) | (showBars ? 1 : 0)];
}

int ShareHeight(int share, int panelHeight, int splitterHeight) {
  return panelHeight / share - splitterHeight / 2;
}
