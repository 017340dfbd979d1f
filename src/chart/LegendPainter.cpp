// The legend: a white box with one line per point, its colour box, its value and its label.
#include <QFontMetricsF>
#include <QPen>
#include <cmath>

#include "chart/ChartPaint.h"

using namespace ChartGeometry;

namespace {

// Values are right-aligned in their column: on the right (ltsRightValue) or before the labels
// (ltsLeftValue); a label too long for the box is cut with an ellipsis.
void PaintLineText(QPainter& painter, const QFontMetricsF& metrics, const LegendLine& line,
                   TLegendTextStyle style, double valueColumn, double left, double right,
                   double baseline) {
  const double valueWidth = metrics.horizontalAdvance(line.Value);
  // A line without a value starts at the left edge and may use the full width, even if other lines
  // have a value column.
  if (line.Value.isEmpty()) {
    painter.drawText(QPointF(left, baseline),
                     metrics.elidedText(line.Label, Qt::ElideRight, right - left));
  } else if (style == ltsLeftValue) {
    // The value ends where the column ends: with left 100, a column of 40 and a value 25 wide, it
    // is drawn from 115 to 140, and the label starts one gap after that.
    const double labelLeft = left + valueColumn + kLegendValueGap;
    painter.drawText(QPointF(labelLeft - kLegendValueGap - valueWidth, baseline), line.Value);
    painter.drawText(QPointF(labelLeft, baseline),
                     metrics.elidedText(line.Label, Qt::ElideRight, right - labelLeft));
  } else {
    painter.drawText(QPointF(right - valueWidth, baseline), line.Value);
    // Room is reckoned with the widest value's column, not this line's own value, so long labels
    // are cut at the same place on each line: a span of 200 with a column of 40 leaves 152.
    const double room = right - left - valueColumn - 8;
    painter.drawText(QPointF(left, baseline), metrics.elidedText(line.Label, Qt::ElideRight, room));
  }
}

}  // namespace

void PaintLegend(QPainter& painter, const ChartLayout& layout, const TChartLegend& legend) {
  if (!layout.LegendShown) return;
  const QRectF box = ToQRect(layout.Legend.Box);
  painter.save();
  painter.setFont(layout.Font);
  const QFontMetricsF metrics(layout.Font);
  // The shadow is drawn first, so the white box covers all of it but the strip that sticks out at
  // the right and bottom.
  if (legend.ShadowSize > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 80));
    painter.drawRoundedRect(box.translated(legend.ShadowSize, legend.ShadowSize), 2, 2);
  }
  painter.setPen(QPen(QColor(60, 60, 60), 1));
  painter.setBrush(Qt::white);
  // The half-pixel inset puts the one-pixel outline on pixel centres and keeps it inside the box.
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);

  const double lineHeight = layout.LegendLineHeight;
  const double swatchHeight = std::round(metrics.ascent() * 0.8);
  for (int i = 0; i < static_cast<int>(layout.LegendLines.size()); ++i) {
    const LegendLine& line = layout.LegendLines[i];
    const double y = box.top() + kLegendPadY + i * lineHeight;
    // Centres the text's ascent plus descent in the line: with a line height of 20, ascent 12 and
    // descent 4, the baseline lies 14 below the line's top, leaving 2 free above and below.
    const double baseline = std::round(y + (lineHeight + metrics.ascent() - metrics.descent()) / 2);
    // The colour box is centred one pixel above the middle of the ascent. The 0.5 is added after
    // rounding, so that its outline too falls on pixel centres.
    const QRectF swatch(box.left() + kLegendPadX,
                        std::round(baseline - metrics.ascent() / 2 - swatchHeight / 2 - 1) + 0.5,
                        layout.Legend.SwatchWidth, swatchHeight);
    painter.setPen(QPen(Shade(line.Color, 55), 1));
    painter.setBrush(line.Color);
    painter.drawRect(swatch);
    painter.setPen(Qt::black);
    PaintLineText(painter, metrics, line, legend.TextStyle, layout.Legend.ValueWidth,
                  swatch.right() + kLegendSwatchGap, box.right() - kLegendPadX, baseline);
  }
  painter.restore();
}
