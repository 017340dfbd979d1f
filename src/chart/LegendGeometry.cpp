// Where a chart's legend goes and how big it is, from the widths of its texts.
#include <algorithm>
#include <cmath>

#include "chart/ChartGeometry.h"

namespace ChartGeometry {

// The widest label and the widest value set the two text columns, these set the box's width, and
// the box then cuts its strip off one side of the area. What remains for the plot is returned in
// Rest.
LegendBox FitLegend(const std::vector<LegendEntry>& entries, const RectF& area,
                    const LegendStyle& style, const TextWidth& textWidth) {
  LegendBox legend;
  for (const LegendEntry& entry : entries) {
    legend.LabelWidth = std::max(legend.LabelWidth, textWidth(entry.Label));
    if (!entry.Value.empty()) {
      legend.ValueWidth = std::max(legend.ValueWidth, textWidth(entry.Value));
    }
  }
  // Keeps the colour box between 10 and 40 wide: a setting of 5 gives 10, one of 60 gives 40.
  legend.SwatchWidth = std::clamp(style.ColorWidth, 10, 40);
  const double text =
      legend.LabelWidth + (legend.ValueWidth > 0 ? kLegendValueGap + legend.ValueWidth : 0);
  // The width stops at the area's own; labels that no longer fit are shortened when the legend is
  // painted.
  const double width = std::min(
      area.Width, std::ceil(2 * kLegendPadX + legend.SwatchWidth + kLegendSwatchGap + text));
  const double height = std::ceil(2 * kLegendPadY + style.LineHeight * entries.size());
  Edges& rest = legend.Rest;
  // Rest holds edge positions, not sizes; it starts as the whole area and the switch below moves
  // just one edge.
  rest = {area.Left, area.Top, area.Right(), area.Bottom()};
  RectF& box = legend.Box;
  box.Width = width;
  box.Height = height;
  switch (style.Side) {
    case LegendSide::Top:
      box.Left = std::round(area.Left + (area.Width - width) / 2);
      box.Top = std::round(area.Top + style.TopPos);
      rest.Top = box.Bottom() + kLegendGap;
      break;
    case LegendSide::Bottom:
      box.Left = std::round(area.Left + (area.Width - width) / 2);
      box.Top = std::round(area.Bottom() - height);
      rest.Bottom = box.Top - kLegendGap;
      break;
    case LegendSide::Left:
    case LegendSide::Right:
      // At the sides TopPos is a percentage of the height, while for a top legend it is a plain
      // distance: 10 in an area 300 high puts the box 30 below the area's top.
      box.Top = std::round(area.Top + area.Height * style.TopPos / 100.0);
      if (style.Side == LegendSide::Left) {
        box.Left = std::round(area.Left);
        rest.Left = box.Right() + kLegendGap + 2;
      } else {
        box.Left = std::round(area.Right() - width);
        rest.Right = box.Left - kLegendGap - 2;
      }
      break;
  }
  return legend;
}

}  // namespace ChartGeometry
