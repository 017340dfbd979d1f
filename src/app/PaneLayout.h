// Where the three result panes go in Panel5 for each combination of the view flags: the one
// table that the view switch (Kolko1Click) and the resize (FormResize) both read.
#pragma once

#include "vcl/Classes.h"

// One pane's place. Align: its alignment, alNone when the pane is off (it is then left as it
// is). Share: the part of Panel5's height it gets, 2 for a half, 3 for a third, 0 for none (it
// fills what is left). Splitter: the splitter placed against it, 1 or 2, 0 for none.
struct PanePlace {
  TAlign Align = alNone;
  int Share = 0;
  int Splitter = 0;
};

struct PaneArrangement {
  PanePlace Pie;   // Chart1
  PanePlace List;  // StringGrid1
  PanePlace Bars;  // Chart2
  bool UsesSplitter(int splitter) const;
};

const PaneArrangement& ArrangePanes(bool showPie, bool showList, bool showBars);

// The height of a pane with share `share` in a Panel5 `panelHeight` high with splitters
// `splitterHeight` thick: the share less half a splitter, in whole pixels.
int ShareHeight(int share, int panelHeight, int splitterHeight);
