// Where each part of a chart goes at its current size: the legend, the plot with the bars' axes,
// and each series' shape. Painting and the hit tests share one computation.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <memory>
#include <vector>

#include "chart/ChartGeometry.h"
#include "chart/ChartSettings.h"
#include "chart/SeriesShape.h"

class TChartSeries;

struct LegendLine {
  QString Label;
  QString Value;  // empty when the legend shows no values
  QColor Color;
};

// A label of an axis and where it goes along it: a tick's value on the value axis, a bar's
// middle row on the bars' axis.
struct AxisLabel {
  double At = 0;
  QString Text;
};

struct ChartLayout {
  QFont Font;
  ChartGeometry::RectF Plot;
  bool LegendShown = false;
  ChartGeometry::LegendBox Legend;
  double LegendLineHeight = 0;
  std::vector<LegendLine> LegendLines;  // in the order shown, top down
  bool HasBars = false;                 // a series is drawn along the value axis
  ChartGeometry::AxisScale Scale;
  bool BottomAxisShown = false;
  std::vector<AxisLabel> BottomLabels;  // one per tick of the scale, when the axis shows
  bool LeftAxisShown = false;
  std::vector<AxisLabel> LeftLabels;                 // one per bar, when the axis shows
  std::vector<std::unique_ptr<SeriesShape>> Series;  // one per series, in the chart's order
};

using SeriesList = std::vector<std::unique_ptr<TChartSeries>>;

// The layout of a chart `width` by `height` pixels with these settings and series.
ChartLayout LayOutChart(const ChartSettings& settings, const SeriesList& series, int width,
                        int height);
