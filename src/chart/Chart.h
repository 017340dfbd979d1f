// The chart panel and its two series kinds: a tilted 3-D pie and horizontal gradient bars.
#pragma once

#include <QLocale>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/ChartGeometry.h"
#include "vcl/Control.h"

class QPainter;
class TChart;
class TChartSeries;
class ChartAccessible;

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
  void SetValueFormat(const std::string& format) {
    valueFormat_ = format;
    Changed();
  }
  const std::string& ValueFormat() const { return valueFormat_; }
  void SetSeriesColor(TColor color) {
    seriesColor_ = color;
    Changed();
  }
  void SetMarksVisible(bool on) { marksVisible_ = on; }
  TChart* ParentChart() const { return chart_; }
  // The colour a point is drawn in: its own, or for clDefault the chart's default sequence.
  virtual TColor ValueColor(int index) const;
  // The index of the point whose shape holds (x, y) in the chart's client coordinates, or -1.
  virtual int Clicked(int x, int y) const = 0;
  // The value of a point as a screen reader gives it (see OnGetValueText).
  std::string ValueText(int index);
  TGetValueTextEvent OnGetValueText;

 protected:
  friend class TChart;
  void Changed();
  void PointsChanged();  // points were added or removed
  // The value the legend shows and the chart draws: a slice's size, a bar's length.
  virtual double ShownValue(int index) const { return points_.at(index).Y; }
  std::vector<TChartPoint> points_;
  TChart* chart_ = nullptr;
  std::string name_;
  std::string valueFormat_ = "#,##0.###";
  TColor seriesColor_ = clRed;
  bool marksVisible_ = false;
};

class TPieSeries : public TChartSeries {
 public:
  // Adds a slice; its X is the number of points already in the series.
  int AddPie(double value, const std::string& label = "", TColor color = clDefault);
  double PieValue(int index) const { return points_.at(index).Y; }
  // The share of the pie that the slice takes, in percent (0 for a value with no slice).
  double Percent(int index) const;
  void SetCircled(bool on) {
    circled_ = on;
    Changed();
  }
  // Where the first slice starts: degrees counter-clockwise from 3 o'clock (90 is 12 o'clock,
  // 270 the front of the tilted pie); the following slices go on counter-clockwise.
  void SetRotationAngle(int degrees) {
    rotationAngle_ = degrees;
    Changed();
  }
  int Clicked(int x, int y) const override;

 private:
  friend class TChart;
  bool circled_ = false;
  int rotationAngle_ = 0;
};

enum TBarStyle { bsRectangle, bsRectGradient };

class THorizBarSeries : public TChartSeries {
 public:
  // Adds a bar of length `value`; its position is the number of bars already in the series.
  int Add(double value, const std::string& label = "", TColor color = clDefault);
  double XValue(int index) const { return points_.at(index).X; }
  void SetColorEachPoint(bool on) {
    colorEachPoint_ = on;
    Changed();
  }
  void SetBarStyle(TBarStyle style) {
    barStyle_ = style;
    Changed();
  }
  void SetBarWidthPercent(int percent) {
    barWidthPercent_ = percent;
    Changed();
  }
  void SetSideMargins(bool on) {
    sideMargins_ = on;
    Changed();
  }
  // The colour a point is drawn in: its own, or for clDefault the chart's default sequence
  // (ColorEachPoint) or the series colour.
  TColor ValueColor(int index) const override;
  int Clicked(int x, int y) const override;
  // The bar under the mouse cursor's current position, or -1.
  int GetCursorValueIndex() const;

 protected:
  double ShownValue(int index) const override { return points_.at(index).X; }

 private:
  friend class TChart;
  bool colorEachPoint_ = false;
  TBarStyle barStyle_ = bsRectangle;
  int barWidthPercent_ = 70;
  bool sideMargins_ = true;
};

enum TLegendAlignment { laLeft, laRight, laTop, laBottom };
enum TLegendTextStyle { ltsPlain, ltsLeftValue, ltsRightValue };

struct TChartLegend {
  bool Visible = true;
  TLegendAlignment Alignment = laRight;
  TLegendTextStyle TextStyle = ltsLeftValue;
  bool Inverted = false;
  int ShadowSize = 3;
  int ColorWidth = 20;
  int TopPos = 10;
};

struct TChartAxis {
  bool Visible = true;
  bool AxisLineVisible = true;
  bool GridVisible = true;
  bool Inverted = false;
  int TickLength = 4;
  TColor TicksColor = clBlack;
  std::string AxisValuesFormat = "#,##0.###";
};

struct TView3DOptions {
  bool Orthogonal = true;
  int Elevation = 345;
  int Rotation = 345;
  int Perspective = 15;
  int HorizOffset = 0;
};

class TChart : public QWidget, public TControl {
 public:
  explicit TChart(QWidget* parent);
  ~TChart() override;
  // The chart owns its series.
  void AddSeries(std::unique_ptr<TChartSeries> series);
  TChartSeries* Series(int index) const { return series_.at(index).get(); }
  TChartLegend& Legend() { return legend_; }
  TChartAxis& BottomAxis() { return bottomAxis_; }
  TChartAxis& LeftAxis() { return leftAxis_; }
  TView3DOptions& View3DOptions() { return view3DOptions_; }
  void SetView3D(bool on) {
    view3D_ = on;
    update();
  }
  void SetView3DWalls(bool on) {
    view3DWalls_ = on;
    update();
  }
  void SetChart3DPercent(int percent) {
    chart3DPercent_ = percent;
    update();
  }
  void SetMarginTop(int percent) {
    marginTop_ = percent;
    update();
  }
  void SetMarginBottom(int percent) {
    marginBottom_ = percent;
    update();
  }
  void SetTitleVisible(bool on) {
    titleVisible_ = on;
    update();
  }
  void SetFrameVisible(bool on) {
    frameVisible_ = on;
    update();
  }
  void SetAxisVisible(bool on) {
    axisVisible_ = on;
    update();
  }
  void SetBackWallPenVisible(bool on) {
    backWallPenVisible_ = on;
    update();
  }
  void SetAllowZoom(bool on) { allowZoom_ = on; }
  void SetAllowPanning(bool on) { allowPanning_ = on; }
  void SetClipPoints(bool on) { clipPoints_ = on; }
  void SetBevelOuterNone();

  // The default colour sequence (fifteen colours, repeating) for points added with clDefault.
  static TColor DefaultColor(int index);
  int SeriesCount() const { return static_cast<int>(series_.size()); }
  // The rectangle around a point's slice or bar in client coordinates; empty when it has none.
  TRect PointBounds(const TChartSeries* series, int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // The chart paints its own background in its colour (the parent's, with ParentColor).
  bool FillsBackground() const override { return false; }
  void ColorChanged() override { update(); }

 private:
  friend class TChartSeries;
  friend class TPieSeries;
  friend class THorizBarSeries;
  friend class ChartAccessible;
  struct Layout;  // where everything goes at the current size; paint and hit tests share it
  Layout ComputeLayout() const;
  void PaintLegend(QPainter& painter, const Layout& layout) const;
  void PaintPie(QPainter& painter, const Layout& layout, int series) const;
  void PaintBars(QPainter& painter, const Layout& layout, int series) const;
  void PaintAxes(QPainter& painter, const Layout& layout) const;
  int PointAt(const TChartSeries* series, int x, int y) const;
  int SeriesIndex(const TChartSeries* series) const;
  // Tells screen readers, once the handler that changed the points has returned.
  void PointsChanged();

  std::vector<std::unique_ptr<TChartSeries>> series_;
  TChartLegend legend_;
  TChartAxis bottomAxis_;
  TChartAxis leftAxis_;
  TView3DOptions view3DOptions_;
  bool view3D_ = true;
  bool view3DWalls_ = true;
  int chart3DPercent_ = 15;
  int marginTop_ = 4;
  int marginBottom_ = 4;
  bool titleVisible_ = true;
  bool frameVisible_ = true;
  bool axisVisible_ = true;
  bool backWallPenVisible_ = true;
  bool allowZoom_ = true;
  bool allowPanning_ = true;
  bool clipPoints_ = true;
  bool bevelOuter_ = true;
  ChartAccessible* accessible_ = nullptr;  // set while a screen reader's view of it exists
  bool pointsChangePending_ = false;
};

// "#,##0.### b": thousands grouped, at most three decimals, literal suffix; the separators of
// the user's locale (QLocale::system()). The pattern's rules: ValueFormat.h.
std::string FormatChartValue(double value, const std::string& format);
// The same with the separators of the given locale.
std::string FormatChartValue(double value, const std::string& format, const QLocale& locale);
