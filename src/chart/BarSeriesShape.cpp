/*
 * Paints one upright rectangle per point and answers where each one lies. Painting, hit testing,
 * bounds and axis rows all read the same stored rectangles, so they agree with each other as long
 * as the shape lives.
 */
#include "chart/BarSeriesShape.h"

#include <QLinearGradient>

#include "chart/ChartPaint.h"

using namespace ChartGeometry;

namespace {

// Blends each channel linearly from a at t = 0 to b at t = 1: a channel of 100 mixed with white at
// 0.6 gives about 193.
QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                          a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

}  // namespace

// Paint indexes the colours by bar without a check, so there must be at least as many colours as
// bars.
BarSeriesShape::BarSeriesShape(std::vector<RectF> bars, std::vector<QColor> colors, bool gradient)
    : bars_(std::move(bars)), colors_(std::move(colors)), gradient_(gradient) {}

void BarSeriesShape::Paint(QPainter& painter) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (std::size_t i = 0; i < bars_.size(); ++i) {
    const QRectF r = ToQRect(bars_[i]);
    const QColor& color = colors_[i];
    if (gradient_) {
      QLinearGradient gradient(r.left(), 0, r.right(), 0);
      gradient.setColorAt(0.0, Mix(color, Qt::white, 0.6));
      gradient.setColorAt(1.0, color);
      painter.fillRect(r, gradient);
    } else {
      painter.fillRect(r, color);
    }
    // A thin darker outline, where the bar is big enough to have an inside.
    if (r.width() >= 3 && r.height() >= 3) {
      painter.setPen(Shade(color, 62));
      painter.setBrush(Qt::NoBrush);
      // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1
      // to stay inside the fill.
      painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
  }
  painter.restore();
}

int BarSeriesShape::PointAt(double x, double y) const {
  return BarHitTest(bars_, x, y);
}

QRect BarSeriesShape::PointBounds(int index) const {
  // PointAt's -1 for no hit may be passed straight in and yields an empty rectangle.
  if (index < 0 || index >= static_cast<int>(bars_.size())) return {};
  return ToQRect(bars_[index]).toAlignedRect();
}

std::vector<double> BarSeriesShape::AxisRows() const {
  std::vector<double> rows;
  for (const RectF& bar : bars_) rows.push_back(bar.Top + bar.Height / 2);
  return rows;
}
