/*
 * Turns each child's bounds, alignment and anchors into a rectangle, keeping nothing between
 * calls. AlignControls takes the alignments in a fixed order, has AlignOrder line up the children
 * of each, and cuts their strips off a rectangle that shrinks as it goes. Unaligned children go
 * through Anchored instead, which works from the design bounds and the whole parent size and takes
 * no notice of the strips.
 */
#include "vcl/AlignEngine.h"

#include <algorithm>

namespace {

// The minimum is applied last, so it wins over a smaller maximum: size 100 with min 80 and max 60
// becomes 60, then 80.
int ClampSize(int size, int min, int max) {
  if (max > 0 && size > max) size = max;
  if (size < min) size = min;
  return std::max(size, 0);
}

// True when c1 lies before c2 in the stack of their alignment.
bool InsertBefore(const AlignChild& c1, const AlignChild& c2, TAlign align) {
  switch (align) {
    case alTop:
      return c1.Bounds.Top < c2.Bounds.Top;
    case alBottom:
      // On a tie, >= puts the child being inserted ahead of the one already there, nearer the
      // edge; the strict < of top and left leaves it behind.
      return c1.Bounds.Bottom >= c2.Bounds.Bottom;
    case alLeft:
      return c1.Bounds.Left < c2.Bounds.Left;
    case alRight:
      return c1.Bounds.Right >= c2.Bounds.Right;
    default:
      return false;
  }
}

// Keeps the control's distances to the parent's edges, as measured at its design bounds.
TRect Anchored(const AlignChild& c, int parentWidth, int parentHeight) {
  if (c.DesignParentWidth < 0 || c.DesignParentHeight < 0) return c.Bounds;
  const TRect& d = c.DesignBounds;
  const int dw = parentWidth - c.DesignParentWidth;
  const int dh = parentHeight - c.DesignParentHeight;
  // Example with Left 100, width 50 and a parent grown from 400 to 600: both sides anchored gives
  // width 250, right only gives left 300, neither gives centre 125 * 600 / 400 = 187 and so left
  // 162.
  int left = d.Left;
  int width = d.Width();
  if ((c.Anchors & akLeft) && (c.Anchors & akRight)) {
    width = d.Width() + dw;
  } else if (c.Anchors & akRight) {
    left = d.Left + dw;
  } else if (!(c.Anchors & akLeft) && c.DesignParentWidth > 0) {
    // Neither side: the centre keeps its relative place.
    left = (d.Left + d.Width() / 2) * parentWidth / c.DesignParentWidth - d.Width() / 2;
  }
  int top = d.Top;
  int height = d.Height();
  if ((c.Anchors & akTop) && (c.Anchors & akBottom)) {
    height = d.Height() + dh;
  } else if (c.Anchors & akBottom) {
    top = d.Top + dh;
  } else if (!(c.Anchors & akTop) && c.DesignParentHeight > 0) {
    top = (d.Top + d.Height() / 2) * parentHeight / c.DesignParentHeight - d.Height() / 2;
  }
  // The limits come after left and top are settled, so a clamped size moves the right or bottom
  // edge.
  width = ClampSize(width, c.Constraints.MinWidth, c.Constraints.MaxWidth);
  height = ClampSize(height, c.Constraints.MinHeight, c.Constraints.MaxHeight);
  return TRect{left, top, left + width, top + height};
}

}  // namespace

std::vector<int> AlignOrder(const std::vector<AlignChild>& children, TAlign align, int changed) {
  std::vector<int> order;
  const int n = static_cast<int>(children.size());
  // Seeding the list with the changed child lets it win ties for top and left: with Tops A 0, B 20
  // and changed C 0, the order is C, A, B.
  if (changed >= 0 && changed < n && children[changed].Align == align && children[changed].Visible)
    order.push_back(changed);
  for (int i = 0; i < n; ++i) {
    const AlignChild& c = children[i];
    if (i == changed || c.Align != align || !c.Visible) continue;
    std::size_t j = 0;
    while (j < order.size() && !InsertBefore(c, children[order[j]], align)) ++j;
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(j), i);
  }
  return order;
}

std::vector<TRect> AlignControls(const TRect& alignRect, int parentWidth, int parentHeight,
                                 const std::vector<AlignChild>& children, int changed) {
  std::vector<TRect> result;
  result.reserve(children.size());
  for (const AlignChild& c : children) result.push_back(c.Bounds);

  TRect rest = alignRect;
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (int i : AlignOrder(children, align, changed)) {
      const AlignChild& c = children[i];
      const TSizeConstraints& k = c.Constraints;
      TRect r;
      switch (align) {
        case alTop: {
          const int h = ClampSize(c.Bounds.Height(), k.MinHeight, k.MaxHeight);
          r = {rest.Left, rest.Top, rest.Right, rest.Top + h};
          rest.Top += h;
          break;
        }
        case alBottom: {
          const int h = ClampSize(c.Bounds.Height(), k.MinHeight, k.MaxHeight);
          r = {rest.Left, rest.Bottom - h, rest.Right, rest.Bottom};
          rest.Bottom -= h;
          break;
        }
        case alLeft: {
          const int w = ClampSize(c.Bounds.Width(), k.MinWidth, k.MaxWidth);
          r = {rest.Left, rest.Top, rest.Left + w, rest.Bottom};
          rest.Left += w;
          break;
        }
        case alRight: {
          const int w = ClampSize(c.Bounds.Width(), k.MinWidth, k.MaxWidth);
          r = {rest.Right - w, rest.Top, rest.Right, rest.Bottom};
          rest.Right -= w;
          break;
        }
        default:
          // The rest is not reduced here, so several alClient children all get the same area.
          r = rest;
          break;
      }
      // The stack may have run out of room: sizes never go negative, minimum sizes hold.
      const int w = ClampSize(r.Width(), k.MinWidth, align == alClient ? k.MaxWidth : 0);
      // If top strips used 120 of 100 pixels, a left strip gets height -20, which becomes 0 or its
      // MinHeight. Maximums count only for alClient here; a strip's thickness was limited above,
      // and its length follows the rest.
      const int h = ClampSize(r.Height(), k.MinHeight, align == alClient ? k.MaxHeight : 0);
      result[i] = TRect{r.Left, r.Top, r.Left + w, r.Top + h};
    }
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    const AlignChild& c = children[i];
    if (c.Align == alNone && c.Visible) result[i] = Anchored(c, parentWidth, parentHeight);
  }
  return result;
}
