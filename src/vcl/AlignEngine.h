// Where aligned and anchored child controls go when their parent is laid out. Rectangles in,
// rectangles out: no widgets, so every rule can be tested on its own.
#pragma once

#include <vector>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

struct AlignChild {
  TAlign Align = alNone;
  TAnchors Anchors = akLeft | akTop;
  bool Visible = true;
  TRect Bounds;  // where the control is now
  // The bounds last set from code and the parent's client size at that moment: anchors keep the
  // distances measured there. A negative parent size means "not measured": the control stays.
  TRect DesignBounds;
  int DesignParentWidth = -1;
  int DesignParentHeight = -1;
  TSizeConstraints Constraints;
};

// Lays out `children` (in creation order) inside a parent whose client area is
// parentWidth x parentHeight and whose area for aligned controls is `alignRect` (the client
// area less bevels and borders). `changed` is the index of the control whose change caused the
// layout, or -1: among controls of one alignment that tie on their coordinate it goes first, as
// the platform does. Returns one rectangle per child; hidden controls keep theirs.
//
// Order: alTop, alBottom, alLeft, alRight, then alClient in what is left, then the anchored
// alNone controls. Top controls stack downwards in order of their Top, bottom controls upwards
// with the lowest bottom edge lowest, left controls by Left, right controls with the rightmost
// right edge rightmost. Ties among non-changed controls: creation order for top and left, the
// later created lies lower (further right) for bottom and right.
std::vector<TRect> AlignControls(const TRect& alignRect, int parentWidth, int parentHeight,
                                 const std::vector<AlignChild>& children, int changed = -1);

// The control order the layout uses for one alignment (indices into `children`, visible only).
std::vector<int> AlignOrder(const std::vector<AlignChild>& children, TAlign align, int changed);
