/*
 * Divides a chart's area among its parts by shrinking one rectangle, `room`, step by step.
 * LayOutChart takes off the margins, then the legend, then the axes, and what remains becomes the
 * plot. The order matters: the axis scale is fitted to the width the legend left, and each series
 * makes its shape from the finished plot and scale. The bars' labels come last, because their rows
 * are read back from those shapes. Texts are measured with the same font that is stored in the
 * layout.
 */
#include "chart/ChartLayout.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <functional>

#include "chart/ChartSeries.h"
#include "chart/ChartValueText.h"
#include "vcl/Text.h"

using namespace ChartGeometry;

namespace {

// The chart's own margins left and right, in percent of its width.
constexpr double kSideMarginPercent = 3;
// Least room between two value labels of an axis.
constexpr double kAxisLabelGap = 12;

// The size is set in pixels, not points, so that the text keeps its proportion to a layout
// computed in pixels whatever the screen's DPI.
QFont ChartFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  return font;
}

QString ValueText(double value, const std::string& format) {
  return DisplayText(FormatChartValue(value, format));
}

LegendSide SideOf(TLegendAlignment alignment) {
  switch (alignment) {
    case laLeft:
      return LegendSide::Left;
    case laTop:
      return LegendSide::Top;
    case laBottom:
      return LegendSide::Bottom;
    case laRight:
      break;
  }
  return LegendSide::Right;
}

// The legend lists the points of the first series; it takes its room off the chart's area.
void LayOutLegend(ChartLayout& layout, const TChartLegend& legend, const TChartSeries& series,
                  const RectF& area, const QFontMetricsF& metrics, Edges& room) {
  std::vector<LegendEntry> entries;
  for (int k = 0; k < series.Count(); ++k) {
    const int i = legend.Inverted ? series.Count() - 1 - k : k;
    LegendEntry entry{series.Labels(i),
                      FormatChartValue(series.ShownValue(i), series.ValueFormat())};
    // Cleared before the entry is used twice below, so that the stored line shows no value and
    // FitLegend is given none to measure.
    if (legend.TextStyle == ltsPlain) entry.Value.clear();
    layout.LegendLines.push_back(
        {DisplayText(entry.Label), DisplayText(entry.Value), ToQColor(series.ValueColor(i))});
    entries.push_back(std::move(entry));
  }
  LegendStyle style;
  style.Side = SideOf(legend.Alignment);
  style.TopPos = legend.TopPos;
  style.ColorWidth = legend.ColorWidth;
  style.LineHeight = std::ceil(metrics.height()) + 3;
  // Measures the converted text, as stored in LegendLines, so that the box fits the strings that
  // are shown.
  const TextWidth width = [&](const std::string& text) {
    return metrics.horizontalAdvance(DisplayText(text));
  };
  layout.Legend = FitLegend(entries, area, style, width);
  layout.LegendLineHeight = style.LineHeight;
  layout.LegendShown = true;
  room = layout.Legend.Rest;
}

// The values of the series drawn along the value axis: their range, and whether all are whole.
struct AxisValues {
  double Lowest = 0;
  double Highest = 0;
  bool Whole = true;  // byte counts: no ticks at fractions of a byte
  int Count = 0;
};

// Both ends start at 0, so the range includes 0 even when all values lie on one side of it: 5 and
// 8 give 0 to 8. NaN and infinities count as 0 and leave Whole as it is.
AxisValues ValuesOnAxis(const SeriesList& series) {
  AxisValues values;
  for (const auto& s : series) {
    if (!s->UsesValueAxis()) continue;
    values.Count += s->Count();
    for (int i = 0; i < s->Count(); ++i) {
      const double v = Drawable(s->ShownValue(i));
      if (v != std::floor(v)) values.Whole = false;
      values.Lowest = std::min(values.Lowest, v);
      values.Highest = std::max(values.Highest, v);
    }
  }
  return values;
}

double WidestAxisLabel(const SeriesList& series, const QFontMetricsF& metrics) {
  double widest = 0;
  for (const auto& s : series) {
    if (!s->UsesValueAxis()) continue;
    for (int i = 0; i < s->Count(); ++i) {
      widest = std::max(widest, metrics.horizontalAdvance(DisplayText(s->Labels(i))));
    }
  }
  return widest;
}

// The bars' axes: values below the plot, the bars' labels on its left; each takes its room.
void LayOutValueAxis(ChartLayout& layout, const ChartSettings& settings, const SeriesList& series,
                     const QFontMetricsF& metrics, int chartWidth, Edges& room) {
  const AxisValues values = ValuesOnAxis(series);
  const TChartAxis& bottomAxis = settings.BottomAxis;
  const TChartAxis& leftAxis = settings.LeftAxis;
  layout.BottomAxisShown = settings.AxisVisible && bottomAxis.Visible && values.Count > 0;
  layout.LeftAxisShown = settings.AxisVisible && leftAxis.Visible;
  if (layout.BottomAxisShown) {
    room.Bottom -= std::max(0, bottomAxis.TickLength) + 2 + std::ceil(metrics.height());
  }
  if (layout.LeftAxisShown) {
    // Long labels get at most 40 percent of the width still free, so that the bars keep most of
    // it: of 300 pixels, labels take no more than 120.
    room.Left += std::min(WidestAxisLabel(series, metrics), (room.Right - room.Left) * 0.4) +
                 std::max(0, leftAxis.TickLength) + 4;
  }
  const std::string& format = bottomAxis.AxisValuesFormat;
  // With the axis hidden the labels measure 0, so only the gap limits how fine the scale gets.
  const std::function<double(double)> labelWidth = [&](double v) {
    return layout.BottomAxisShown ? metrics.horizontalAdvance(ValueText(v, format)) : 0.0;
  };
  // Captures `room` by reference, so each call fits the scale to the width left at that moment.
  const auto fit = [&] {
    return FitAxisScale(values.Lowest, values.Highest, room.Right - room.Left, labelWidth,
                        kAxisLabelGap, values.Whole ? 1.0 : 0.0);
  };
  layout.Scale = fit();
  if (!layout.BottomAxisShown) return;
  // The end labels are centred on the plot's edges: keep them inside the chart.
  const double overLeft = labelWidth(layout.Scale.Min) / 2 + 1 - room.Left;
  const double overRight = room.Right + labelWidth(layout.Scale.Max) / 2 + 2 - chartWidth;
  if (overLeft > 0) room.Left += overLeft;
  if (overRight > 0) room.Right -= overRight;
  // The axis is now shorter, so the step chosen before may be too fine for its labels. A label 30
  // wide at Min needs 16 pixels to its left; with room.Left at 10 the plot moves by 6. The tick
  // labels are made only after this second fit.
  if (overLeft > 0 || overRight > 0) layout.Scale = fit();
  for (double v : layout.Scale.Ticks()) layout.BottomLabels.push_back({v, ValueText(v, format)});
}

// The bars' labels, each beside its bar.
void LabelAxisRows(ChartLayout& layout, const SeriesList& series) {
  for (std::size_t s = 0; s < series.size(); ++s) {
    // Needs layout.Series filled in the order of `series`, and takes row i of a shape as the row
    // of point i.
    const std::vector<double> rows = layout.Series[s]->AxisRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      layout.LeftLabels.push_back({rows[i], DisplayText(series[s]->Labels(static_cast<int>(i)))});
    }
  }
}

// Copies the plot and the scale, so it must run after both are final. Without bars the scale is
// still the default 0 to 1.
ShapeFrame FrameOf(const ChartLayout& layout, const ChartSettings& settings) {
  ShapeFrame frame;
  frame.Plot = layout.Plot;
  frame.Scale = layout.Scale;
  frame.PieView.View3D = settings.View3D;
  frame.PieView.ViewAngle =
      ViewAngle(settings.View3DOptions.Elevation, settings.View3DOptions.Orthogonal);
  frame.PieView.DepthPercent = settings.Chart3DPercent;
  frame.PieView.HorizOffset = settings.View3D ? settings.View3DOptions.HorizOffset : 0;
  frame.FirstBarOnTop = settings.LeftAxis.Inverted;
  return frame;
}

}  // namespace

ChartLayout LayOutChart(const ChartSettings& settings, const SeriesList& series, int width,
                        int height) {
  ChartLayout layout;
  layout.Font = ChartFont();
  const QFontMetricsF metrics(layout.Font);
  const RectF chart = InsetByPercent(
      {0, 0, static_cast<double>(width), static_cast<double>(height)}, kSideMarginPercent,
      settings.MarginTop, kSideMarginPercent, settings.MarginBottom);
  Edges room{chart.Left, chart.Top, chart.Right(), chart.Bottom()};
  if (settings.Legend.Visible && !series.empty() && series[0]->Count() > 0) {
    LayOutLegend(layout, settings.Legend, *series[0], chart, metrics, room);
  }
  layout.HasBars =
      std::any_of(series.begin(), series.end(), [](const auto& s) { return s->UsesValueAxis(); });
  if (layout.HasBars) LayOutValueAxis(layout, settings, series, metrics, width, room);
  // Legend and axes can use up more than there is in a small chart; the plot then keeps a size of
  // 1 pixel instead of turning negative.
  layout.Plot = Snapped({room.Left, room.Top, std::max(1.0, room.Right - room.Left),
                         std::max(1.0, room.Bottom - room.Top)});
  const ShapeFrame frame = FrameOf(layout, settings);
  for (const auto& s : series) layout.Series.push_back(s->Shape(frame));
  if (layout.LeftAxisShown) LabelAxisRows(layout, series);
  return layout;
}
