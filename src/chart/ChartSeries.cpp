/*
 * Keeps each series' points in one vector and tells the parent chart, if there is one, when they
 * change. For drawing, Shape runs the shown values through the geometry functions and hands the
 * result, with the colours, to a shape object. Values and colours are both listed in point order,
 * so a point's index means the same in either list.
 */
#include "chart/ChartSeries.h"

#include <QCursor>

#include "chart/BarSeriesShape.h"
#include "chart/Chart.h"
#include "chart/ChartValueText.h"
#include "chart/PieSeriesShape.h"
#include "vcl/Control.h"

using namespace ChartGeometry;

namespace {

std::vector<QColor> ToQColors(const std::vector<TColor>& colors) {
  std::vector<QColor> out;
  out.reserve(colors.size());
  for (TColor c : colors) out.push_back(ToQColor(c));
  return out;
}

}  // namespace

void TChartSeries::Clear() {
  points_.clear();
  PointsChanged();
}

void TChartSeries::Changed() {
  if (chart_) chart_->SeriesChanged();
}

void TChartSeries::PointsChanged() {
  if (chart_) chart_->SeriesPointsChanged();
}

// Only the chart knows where the shapes lie, so a series without a chart answers -1 for every
// position.
int TChartSeries::Clicked(int x, int y) const {
  return chart_ ? chart_->PointAt(this, x, y) : -1;
}

std::string TChartSeries::ValueText(int index) {
  std::string text = FormatChartValue(ShownValue(index), valueFormat_);
  if (OnGetValueText) FireEvent([&] { OnGetValueText(this, index, text); });
  return text;
}

// The default colour depends on the index alone, so changing a point's value leaves its colour as
// it was.
TColor TChartSeries::ValueColor(int index) const {
  const TColor own = points_.at(index).Color;
  return own == clDefault ? TChart::DefaultColor(index) : own;
}

// Goes through the virtual ShownValue, so bars deliver their X and slices their Y.
std::vector<double> TChartSeries::ShownValues() const {
  std::vector<double> values;
  for (int i = 0; i < Count(); ++i) values.push_back(ShownValue(i));
  return values;
}

std::vector<TColor> TChartSeries::ValueColors() const {
  std::vector<TColor> colors;
  for (int i = 0; i < Count(); ++i) colors.push_back(ValueColor(i));
  return colors;
}

// The count is read before the push, which makes it the new point's index: the third slice gets X
// = 2 and returns 2.
int TPieSeries::AddPie(double value, const std::string& label, TColor color) {
  const int index = Count();
  points_.push_back({static_cast<double>(index), value, label, color});
  PointsChanged();
  return index;
}

// A share depends on all the values, so each call gathers the whole list again.
double TPieSeries::Percent(int index) const {
  return PieShare(ShownValues(), index);
}

std::unique_ptr<SeriesShape> TPieSeries::Shape(const ShapeFrame& frame) const {
  return std::make_unique<PieSeriesShape>(PieSlices(ShownValues(), rotationAngle_),
                                          FitPie(frame.Plot, circled_, frame.PieView),
                                          ToQColors(ValueColors()));
}

// The axes are swapped compared with a pie: the length goes into X and the running position into
// Y.
int THorizBarSeries::Add(double value, const std::string& label, TColor color) {
  const int index = Count();
  points_.push_back({value, static_cast<double>(index), label, color});
  PointsChanged();
  return index;
}

TColor THorizBarSeries::ValueColor(int index) const {
  const TColor own = points_.at(index).Color;
  if (own != clDefault) return own;
  return colorEachPoint_ ? TChart::DefaultColor(index) : seriesColor_;
}

std::unique_ptr<SeriesShape> THorizBarSeries::Shape(const ShapeFrame& frame) const {
  BarLayout layout;
  layout.WidthPercent = barWidthPercent_;
  layout.SideMargins = sideMargins_;
  layout.Inverted = frame.FirstBarOnTop;
  std::vector<RectF> bars = BarRects(ShownValues(), frame.Plot, frame.Scale, layout);
  // Snapping comes before the shape is built, so the shape never receives the unsnapped
  // rectangles.
  for (RectF& r : bars) r = Snapped(r);
  return std::make_unique<BarSeriesShape>(std::move(bars), ToQColors(ValueColors()),
                                          barStyle_ == bsRectGradient);
}

int THorizBarSeries::GetCursorValueIndex() const {
  if (!ParentChart()) return -1;
  // QCursor reports screen coordinates, while Clicked expects the chart's own.
  const QPoint p = ParentChart()->mapFromGlobal(QCursor::pos());
  return Clicked(p.x(), p.y());
}
