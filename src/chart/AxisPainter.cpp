// The axes of a bar chart: value ticks and labels below the plot, the bars' labels on its left.
#include <QFontMetricsF>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "chart/ChartPaint.h"

namespace {

void PaintBottomAxis(QPainter& painter, const ChartLayout& layout, const TChartAxis& axis) {
  const QRectF plot = ToQRect(layout.Plot);
  const QFontMetricsF metrics(layout.Font);
  const int tick = std::max(0, axis.TickLength);
  for (const AxisLabel& label : layout.BottomLabels) {
    const double x = std::round(layout.Scale.ToPixel(label.At, plot.left(), plot.right()));
    if (axis.GridVisible && x > plot.left() && x < plot.right() - 1) {
      painter.setPen(QPen(QColor(0, 0, 0, 90), 1, Qt::DotLine));
      painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom() - 1));
    }
    // The last tick sits on the plot's closing pixel column, not one past it.
    const double tx = std::min(x, plot.right() - 1);
    if (tick > 0) {
      painter.setPen(ToQColor(axis.TicksColor));
      painter.drawLine(QPointF(tx, plot.bottom()), QPointF(tx, plot.bottom() + tick - 1));
    }
    const double w = metrics.horizontalAdvance(label.Text);
    painter.setPen(Qt::black);
    painter.drawText(
        QPointF(std::round(tx + 0.5 - w / 2), plot.bottom() + tick + 1 + metrics.ascent()),
        label.Text);
  }
  if (axis.AxisLineVisible) {
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(plot.left(), plot.bottom()), QPointF(plot.right() - 1, plot.bottom()));
  }
}

// Each bar's label ends just left of the axis' ticks, cut with an ellipsis where it is too long.
void PaintLeftAxis(QPainter& painter, const ChartLayout& layout, const TChartAxis& axis) {
  const QFontMetricsF metrics(layout.Font);
  painter.setPen(Qt::black);
  const double labelRight = layout.Plot.Left - std::max(0, axis.TickLength) - 3;
  for (const AxisLabel& label : layout.LeftLabels) {
    const QString text = metrics.elidedText(label.Text, Qt::ElideRight, labelRight - 2);
    const double w = metrics.horizontalAdvance(text);
    painter.drawText(QPointF(labelRight - w, label.At + metrics.ascent() / 2 - 1), text);
  }
}

}  // namespace

void PaintAxes(QPainter& painter, const ChartLayout& layout, const ChartSettings& settings) {
  if (!layout.HasBars) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setFont(layout.Font);
  if (layout.BottomAxisShown) PaintBottomAxis(painter, layout, settings.BottomAxis);
  if (layout.LeftAxisShown) PaintLeftAxis(painter, layout, settings.LeftAxis);
  // The back wall: outlined by its pen, never filled, so the chart's colour shows through.
  if (settings.FrameVisible || settings.BackWallPenVisible) {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(ToQRect(layout.Plot).adjusted(0, 0, -1, -1));
  }
  painter.restore();
}
