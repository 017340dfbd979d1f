// A horizontal bar series on its chart: one rectangle per point, plain or with a gradient.
#pragma once

#include <QColor>
#include <vector>

#include "chart/ChartGeometry.h"
#include "chart/SeriesShape.h"

class BarSeriesShape : public SeriesShape {
 public:
  // One rectangle and one colour per point, in the points' order.
  BarSeriesShape(std::vector<ChartGeometry::RectF> bars, std::vector<QColor> colors, bool gradient);
  void Paint(QPainter& painter) const override;
  int PointAt(double x, double y) const override;
  QRect PointBounds(int index) const override;
  std::vector<double> AxisRows() const override;

 private:
  std::vector<ChartGeometry::RectF> bars_;
  std::vector<QColor> colors_;
  bool gradient_;  // from a pale tint at the bar's start to its colour at the end
};
