// The chart panel: shows its series (a tilted 3-D pie, horizontal gradient bars) with a legend
// and axes. The series are in ChartSeries.h, the settings in ChartSettings.h.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "chart/ChartSeries.h"
#include "chart/ChartSettings.h"
#include "vcl/Control.h"

class ChartAccessible;
struct ChartLayout;

class TChart : public QWidget, public TControl {
 public:
  explicit TChart(QWidget* parent);
  ~TChart() override;
  // The chart owns its series.
  void AddSeries(std::unique_ptr<TChartSeries> series);
  TChartSeries* Series(int index) const { return series_.at(index).get(); }
  int SeriesCount() const { return static_cast<int>(series_.size()); }
  // These hand out a setting to change: the chart lays itself out afresh from then on.
  TChartLegend& Legend() { return Changing(settings_.Legend); }
  TChartAxis& BottomAxis() { return Changing(settings_.BottomAxis); }
  TChartAxis& LeftAxis() { return Changing(settings_.LeftAxis); }
  TView3DOptions& View3DOptions() { return Changing(settings_.View3DOptions); }
  void SetView3D(bool on) { Set(settings_.View3D, on); }
  void SetView3DWalls(bool on) { Set(settings_.View3DWalls, on); }
  void SetChart3DPercent(int percent) { Set(settings_.Chart3DPercent, percent); }
  void SetMarginTop(int percent) { Set(settings_.MarginTop, percent); }
  void SetMarginBottom(int percent) { Set(settings_.MarginBottom, percent); }
  void SetTitleVisible(bool on) { Set(settings_.TitleVisible, on); }
  void SetFrameVisible(bool on) { Set(settings_.FrameVisible, on); }
  void SetAxisVisible(bool on) { Set(settings_.AxisVisible, on); }
  void SetBackWallPenVisible(bool on) { Set(settings_.BackWallPenVisible, on); }
  void SetAllowZoom(bool on) { settings_.AllowZoom = on; }
  void SetAllowPanning(bool on) { settings_.AllowPanning = on; }
  void SetClipPoints(bool on) { settings_.ClipPoints = on; }
  void SetBevelOuterNone() { Set(settings_.BevelOuter, false); }

  // The default colour sequence (fifteen colours, repeating) for points added with clDefault.
  static TColor DefaultColor(int index);
  // The point of `series` whose shape holds (x, y) in client coordinates, or -1.
  int PointAt(const TChartSeries* series, int x, int y) const;
  // The rectangle around a point's slice or bar in client coordinates; empty when it has none.
  TRect PointBounds(const TChartSeries* series, int index) const;
  // A series' setting changed: lay out and repaint.
  void SeriesChanged();
  // A series' points were added or removed: lay out and repaint, and tell screen readers once
  // the handler that changed them has returned.
  void SeriesPointsChanged();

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
  friend class ChartAccessible;
  // Keeps a setting and repaints with it.
  template <class T>
  void Set(T& setting, T value) {
    Changing(setting) = value;
    update();
  }
  // Drops the kept layout before `setting` changes.
  template <class T>
  T& Changing(T& setting) {
    DropLayout();
    return setting;
  }
  void DropLayout();
  void PaintFrame(QPainter& painter);
  // The layout at the current size: the one kept from the last paint or hit test while neither
  // the size, a setting nor a series has changed since, else a new one (which is kept). The hit
  // tests of every mouse move and a screen reader's query of each part come between paints.
  const ChartLayout& CurrentLayout() const;
  // The shape of `series` at the current size, or null when the chart does not show it.
  const SeriesShape* ShapeOf(const TChartSeries* series) const;

  std::vector<std::unique_ptr<TChartSeries>> series_;
  ChartSettings settings_;
  mutable std::unique_ptr<ChartLayout> layout_;  // see CurrentLayout
  mutable QSize layoutSize_;
  ChartAccessible* accessible_ = nullptr;  // set while a screen reader's view of it exists
  bool pointsChangePending_ = false;
};
