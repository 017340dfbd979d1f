// The chart's painters besides the series' own (axes, legend), and what all of them share: the
// geometry's rectangles in Qt's terms and the shading that gives slices, bars and colour boxes
// their edges.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

#include "chart/ChartGeometry.h"
#include "chart/ChartLayout.h"
#include "chart/ChartSettings.h"

inline QRectF ToQRect(const ChartGeometry::RectF& r) {
  return QRectF(r.Left, r.Top, r.Width, r.Height);
}

// The shade of `color` seen at a given brightness: below 100 darker, above lighter.
inline QColor Shade(const QColor& color, int percent) {
  return percent >= 100 ? color.lighter(percent) : color.darker(10000 / percent);
}

// The value axis below the plot, the bars' labels left of it and the plot's back wall.
void PaintAxes(QPainter& painter, const ChartLayout& layout, const ChartSettings& settings);
// The legend's box with a colour box, a value and a label per line.
void PaintLegend(QPainter& painter, const ChartLayout& layout, const TChartLegend& legend);
