// The chart's data: series of points with labels and colours. A pie series and a horizontal bar
// series each shape themselves on the chart that shows them (SeriesShape).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/SeriesShape.h"
#include "vcl/Graphics.h"

class TChart;
class TChartSeries;

// Asks for the text a screen reader gives for a point's value. Text comes in as the value in
// the series' ValueFormat; the handler may put the program's own wording there.
using TGetValueTextEvent =
    std::function<void(TChartSeries* Sender, int ValueIndex, std::string& Text)>;

struct TChartPoint {
  double X = 0;  // bar length for horizontal bars; the point's index for a pie
  double Y = 0;  // bar position for horizontal bars; the slice's value for a pie
  std::string Label;
  TColor Color = clDefault;
};

class TChartSeries {
 public:
  virtual ~TChartSeries() = default;
  void SetName(const std::string& name) { name_ = name; }
  const std::string& Name() const { return name_; }
  void Clear();
  int Count() const { return static_cast<int>(points_.size()); }
  const TChartPoint& Point(int index) const { return points_.at(index); }
  std::string Labels(int index) const { return points_.at(index).Label; }
  void SetValueFormat(const std::string& format) { Set(valueFormat_, format); }
  const std::string& ValueFormat() const { return valueFormat_; }
  void SetSeriesColor(TColor color) { Set(seriesColor_, color); }
  void SetMarksVisible(bool on) { marksVisible_ = on; }
  TChart* ParentChart() const { return chart_; }
  // TChart::AddSeries sets it: from then on the chart shows the series and owns it.
  void SetParentChart(TChart* chart) { chart_ = chart; }
  // The colour a point is drawn in: its own, or for clDefault the chart's default sequence.
  virtual TColor ValueColor(int index) const;
  // The value the legend shows and the chart draws: a slice's size, a bar's length.
  virtual double ShownValue(int index) const { return points_.at(index).Y; }
  // A point's share of the whole in percent, for series that show shares (a pie); none otherwise.
  virtual std::optional<double> Share(int /*index*/) const { return std::nullopt; }
  // Whether the points are drawn along the chart's value axis, which such series share.
  virtual bool UsesValueAxis() const { return false; }
  // Where the points go and how they are drawn, in the place the chart gives the series.
  virtual std::unique_ptr<SeriesShape> Shape(const ShapeFrame& frame) const = 0;
  // The index of the point whose shape holds (x, y) in the chart's client coordinates, or -1.
  int Clicked(int x, int y) const;
  // The value of a point as a screen reader gives it (see OnGetValueText).
  std::string ValueText(int index);
  TGetValueTextEvent OnGetValueText;

 protected:
  void Changed();
  // Keeps a setting and repaints the chart with it.
  template <class T>
  void Set(T& setting, T value) {
    setting = value;
    Changed();
  }
  // Points were added or removed.
  void PointsChanged();
  // The shown values of all points, in their order.
  std::vector<double> ShownValues() const;
  // The colours of all points, in their order.
  std::vector<TColor> ValueColors() const;
  std::vector<TChartPoint> points_;
  TColor seriesColor_ = clRed;

 private:
  TChart* chart_ = nullptr;
  std::string name_;
  std::string valueFormat_ = "#,##0.###";
  bool marksVisible_ = false;
};

class TPieSeries : public TChartSeries {
 public:
  // Adds a slice; its X is the number of points already in the series.
  int AddPie(double value, const std::string& label = "", TColor color = clDefault);
  double PieValue(int index) const { return points_.at(index).Y; }
  // The share of the pie that the slice takes, in percent (0 for a value with no slice).
  double Percent(int index) const;
  void SetCircled(bool on) { Set(circled_, on); }
  // Where the first slice starts: degrees counter-clockwise from 3 o'clock (90 is 12 o'clock,
  // 270 the front of the tilted pie); the following slices go on counter-clockwise.
  void SetRotationAngle(int degrees) { Set(rotationAngle_, degrees); }
  std::optional<double> Share(int index) const override { return Percent(index); }
  std::unique_ptr<SeriesShape> Shape(const ShapeFrame& frame) const override;

 private:
  bool circled_ = false;
  int rotationAngle_ = 0;
};

enum TBarStyle { bsRectangle, bsRectGradient };

class THorizBarSeries : public TChartSeries {
 public:
  // Adds a bar of length `value`; its position is the number of bars already in the series.
  int Add(double value, const std::string& label = "", TColor color = clDefault);
  double XValue(int index) const { return points_.at(index).X; }
  void SetColorEachPoint(bool on) { Set(colorEachPoint_, on); }
  void SetBarStyle(TBarStyle style) { Set(barStyle_, style); }
  void SetBarWidthPercent(int percent) { Set(barWidthPercent_, percent); }
  void SetSideMargins(bool on) { Set(sideMargins_, on); }
  // The colour a point is drawn in: its own, or for clDefault the chart's default sequence
  // (ColorEachPoint) or the series colour.
  TColor ValueColor(int index) const override;
  double ShownValue(int index) const override { return points_.at(index).X; }
  bool UsesValueAxis() const override { return true; }
  std::unique_ptr<SeriesShape> Shape(const ShapeFrame& frame) const override;
  // The bar under the mouse cursor's current position, or -1.
  int GetCursorValueIndex() const;

 private:
  bool colorEachPoint_ = false;
  TBarStyle barStyle_ = bsRectangle;
  int barWidthPercent_ = 70;
  bool sideMargins_ = true;
};
