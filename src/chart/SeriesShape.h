// What a series takes up on its chart at the chart's current size, and how it is drawn there:
// a value that paints itself, so the chart paints and hit-tests a series without knowing its kind.
#pragma once

#include <QRect>
#include <vector>

#include "chart/ChartGeometry.h"

class QPainter;

// Where the chart puts its series: what each kind of series needs to shape itself.
struct ShapeFrame {
  ChartGeometry::RectF Plot;
  ChartGeometry::AxisScale Scale;  // the value axis that bars share
  ChartGeometry::PieView PieView;  // how a pie is seen
  bool FirstBarOnTop = false;      // the bars' axis runs downwards (it is inverted)
};

class SeriesShape {
 public:
  virtual ~SeriesShape() = default;
  virtual void Paint(QPainter& painter) const = 0;
  // The point drawn under (x, y), a pixel's centre in the chart's client coordinates; -1: none.
  virtual int PointAt(double x, double y) const = 0;
  // The rectangle around a point's drawing; empty when the point shows nothing.
  virtual QRect PointBounds(int index) const = 0;
  // The rows where the points sit along the bars' axis, for its labels, in the points' order;
  // empty for shapes drawn on no such axis.
  virtual std::vector<double> AxisRows() const { return {}; }
};
