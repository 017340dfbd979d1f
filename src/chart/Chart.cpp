/*
 * Keeps the chart's series and settings, and turns them into a layout that painting, hit tests and
 * point bounds share. Setters and series changes only drop the layout; CurrentLayout builds it
 * again when next asked. Mouse events go to the control's handlers first and then to Qt's
 * defaults. A change of points also reaches the accessible view, if there is one, but through the
 * event loop.
 */
#include "chart/Chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "chart/ChartAccessible.h"
#include "chart/ChartLayout.h"
#include "chart/ChartPaint.h"
#include "vcl/OwnerDraw.h"

namespace {

// Red sits in the lowest byte: Rgb(255, 99, 71) is 0x4763FF.
constexpr TColor Rgb(int r, int g, int b) {
  return r | (g << 8) | (b << 16);
}

// Warm and green hues first: they stand out on the program's blue. No blue at all.
constexpr TColor kDefaultColors[] = {
    Rgb(255, 99, 71),   Rgb(255, 196, 0),   Rgb(76, 217, 100),  Rgb(255, 140, 26),
    Rgb(186, 104, 200), Rgb(255, 235, 59),  Rgb(240, 98, 146),  Rgb(0, 200, 160),
    Rgb(198, 40, 40),   Rgb(224, 224, 224), Rgb(156, 204, 101), Rgb(126, 87, 194),
    Rgb(255, 171, 145), Rgb(46, 125, 50),   Rgb(141, 110, 99),
};
constexpr int kDefaultColorCount = sizeof kDefaultColors / sizeof kDefaultColors[0];

}  // namespace

TChart::TChart(QWidget* parent) : QWidget(parent), TControl(this) {
  InstallChartAccessibility();
  // Without tracking, Qt reports moves only while a button is held.
  setMouseTracking(true);
  // Qt no longer clears the widget before a paint, so PaintFrame has to fill the whole rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TChart::~TChart() {
  // The accessible view may outlive the chart, so it must let go of its pointer here.
  if (accessible_) accessible_->ChartGone();
}

void TChart::AddSeries(std::unique_ptr<TChartSeries> series) {
  series->SetParentChart(this);
  series_.push_back(std::move(series));
  SeriesChanged();
}

TColor TChart::DefaultColor(int index) {
  // In C++ the remainder keeps the sign of the index, so -1 stays -1 and is lifted to 14, the last
  // colour; 15 wraps to 0.
  const int i = index % kDefaultColorCount;
  return kDefaultColors[i < 0 ? i + kDefaultColorCount : i];
}

void TChart::SeriesChanged() {
  DropLayout();
  update();
}

void TChart::DropLayout() {
  layout_.reset();
}

void TChart::SeriesPointsChanged() {
  SeriesChanged();
  // Further changes before the timer fires join the pending call, so adding a hundred points in
  // one handler renews the view once.
  if (!accessible_ || pointsChangePending_) return;
  pointsChangePending_ = true;
  // With the chart as context, Qt drops the call if the chart is destroyed first. The view can
  // also vanish in the meantime, so it is checked again inside.
  QTimer::singleShot(0, this, [this] {
    pointsChangePending_ = false;
    if (accessible_) accessible_->Renew();
  });
}

const ChartLayout& TChart::CurrentLayout() const {
  // A resize does not drop the layout, so the size it was made for is compared here. The returned
  // reference lasts only until the layout is next dropped or rebuilt; don't hold it across a
  // settings change.
  if (!layout_ || layoutSize_ != size()) {
    layout_ = std::make_unique<ChartLayout>(LayOutChart(settings_, series_, width(), height()));
    layoutSize_ = size();
  }
  return *layout_;
}

const SeriesShape* TChart::ShapeOf(const TChartSeries* series) const {
  const auto it = std::find_if(series_.begin(), series_.end(),
                               [series](const auto& s) { return s.get() == series; });
  if (it == series_.end()) return nullptr;
  // The layout's shapes are matched to the series by position, so both lists must keep the same
  // order.
  return CurrentLayout().Series[it - series_.begin()].get();
}

int TChart::PointAt(const TChartSeries* series, int x, int y) const {
  const SeriesShape* shape = ShapeOf(series);
  // The centre of the pixel under the mouse.
  return shape ? shape->PointAt(x + 0.5, y + 0.5) : -1;
}

TRect TChart::PointBounds(const TChartSeries* series, int index) const {
  const SeriesShape* shape = ShapeOf(series);
  return shape ? ToTRect(shape->PointBounds(index)) : TRect{};
}

void TChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The frame fills the whole widget and so has to come first; axes and legend follow the series
  // and lie over them.
  PaintFrame(painter);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const ChartLayout& layout = CurrentLayout();
  for (const auto& shape : layout.Series) shape->Paint(painter);
  PaintAxes(painter, layout, settings_);
  PaintLegend(painter, layout, settings_.Legend);
}

// The chart's colour, with a raised bevel unless it was turned off.
void TChart::PaintFrame(QPainter& painter) {
  const QColor face = ToQColor(Color());
  painter.fillRect(rect(), face);
  if (!settings_.BevelOuter) return;
  painter.setPen(face.lighter(140));
  painter.drawLine(0, 0, width() - 1, 0);
  painter.drawLine(0, 0, 0, height() - 1);
  // The dark edges are drawn last and so own the corners they share with the light ones.
  painter.setPen(face.darker(160));
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

void TChart::mouseMoveEvent(QMouseEvent* event) {
  HandleMouseMove(event);
  QWidget::mouseMoveEvent(event);
}

void TChart::mousePressEvent(QMouseEvent* event) {
  HandleMousePress(event);
  QWidget::mousePressEvent(event);
}

void TChart::mouseReleaseEvent(QMouseEvent* event) {
  HandleMouseRelease(event);
  QWidget::mouseReleaseEvent(event);
}

void TChart::mouseDoubleClickEvent(QMouseEvent* event) {
  HandleMouseDoubleClick(event);
  QWidget::mouseDoubleClickEvent(event);
}

void TChart::enterEvent(QEnterEvent* event) {
  HandleMouseEnter();
  QWidget::enterEvent(event);
}

void TChart::leaveEvent(QEvent* event) {
  HandleMouseLeave();
  QWidget::leaveEvent(event);
}
