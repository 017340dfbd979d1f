// A pie series on its chart: the slices of a tilted disc, lit from the upper left.
#pragma once

#include <QColor>
#include <vector>

#include "chart/ChartGeometry.h"
#include "chart/SeriesShape.h"

class PieSeriesShape : public SeriesShape {
 public:
  // `colors` by the points' index; the slices name the points they show.
  PieSeriesShape(std::vector<ChartGeometry::Slice> slices, const ChartGeometry::PieShape& pie,
                 std::vector<QColor> colors);
  void Paint(QPainter& painter) const override;
  int PointAt(double x, double y) const override;
  QRect PointBounds(int index) const override;

 private:
  void PaintShadow(QPainter& painter) const;
  void PaintSideWalls(QPainter& painter) const;
  void PaintTopFaces(QPainter& painter) const;
  std::vector<ChartGeometry::Slice> slices_;
  ChartGeometry::PieShape pie_;
  std::vector<QColor> colors_;
};
