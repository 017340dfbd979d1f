#include "Chart.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "ChartAccessible.h"
#include "vcl/OwnerDraw.h"
#include "vcl/Text.h"

using namespace ChartGeometry;

namespace {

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

// The chart's own margins left and right, in percent of its width.
constexpr double kSideMarginPercent = 3;
// Space between the legend and the plot, and inside the legend box.
constexpr double kLegendGap = 6;
constexpr double kLegendPadX = 6;
constexpr double kLegendPadY = 4;
// Least room between two value labels of an axis.
constexpr double kAxisLabelGap = 12;

QRectF ToQRect(const RectF& r) {
  return QRectF(r.Left, r.Top, r.Width, r.Height);
}

// Whole pixels, so that bars and frames are crisp; never thinner than a pixel.
RectF Snapped(const RectF& r) {
  const double left = std::round(r.Left);
  const double top = std::round(r.Top);
  const double right = std::max(left + 1, std::round(r.Right()));
  const double bottom = std::max(top + 1, std::round(r.Bottom()));
  return {left, top, right - left, bottom - top};
}

QFont ChartFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  return font;
}

// The shade of `color` seen at a given brightness: below 100 darker, above lighter.
QColor Shade(const QColor& color, int percent) {
  return percent >= 100 ? color.lighter(percent) : color.darker(10000 / percent);
}

QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                          a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

QString ValueText(double value, const std::string& format) {
  return QString::fromStdString(FormatChartValue(value, format));
}

}  // namespace

// ---- Series ----

void TChartSeries::Clear() {
  points_.clear();
  PointsChanged();
}

void TChartSeries::Changed() {
  if (chart_) chart_->update();
}

void TChartSeries::PointsChanged() {
  Changed();
  if (chart_) chart_->PointsChanged();
}

std::string TChartSeries::ValueText(int index) {
  std::string text = FormatChartValue(ShownValue(index), valueFormat_);
  if (OnGetValueText) FireEvent([&] { OnGetValueText(this, index, text); });
  return text;
}

TColor TChartSeries::ValueColor(int index) const {
  const TColor own = points_.at(index).Color;
  return own == clDefault ? TChart::DefaultColor(index) : own;
}

int TPieSeries::AddPie(double value, const std::string& label, TColor color) {
  const int index = Count();
  points_.push_back({static_cast<double>(index), value, label, color});
  PointsChanged();
  return index;
}

double TPieSeries::Percent(int index) const {
  std::vector<double> values;
  for (const TChartPoint& p : points_) values.push_back(p.Y);
  return PieShare(values, index);
}

int TPieSeries::Clicked(int x, int y) const {
  return chart_ ? chart_->PointAt(this, x, y) : -1;
}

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

int THorizBarSeries::Clicked(int x, int y) const {
  return chart_ ? chart_->PointAt(this, x, y) : -1;
}

int THorizBarSeries::GetCursorValueIndex() const {
  if (!chart_) return -1;
  const QPoint p = chart_->mapFromGlobal(QCursor::pos());
  return Clicked(p.x(), p.y());
}

// ---- Layout ----

namespace {

struct LegendLine {
  QString Label;
  QString Value;
  QColor Color;
};

struct SeriesShape {
  bool IsPie = false;
  std::vector<Slice> Slices;
  PieShape Pie;
  std::vector<RectF> Bars;
};

}  // namespace

struct TChart::Layout {
  QFont Font;
  RectF Plot;
  // Legend
  bool LegendShown = false;
  QRectF LegendBox;
  std::vector<LegendLine> LegendLines;
  double LineHeight = 0;
  double SwatchWidth = 0;
  double LabelWidth = 0;
  double ValueWidth = 0;
  // Bars and their axes
  bool HasBars = false;
  int BarCount = 0;  // over all bar series: without bars there are no values to label
  AxisScale Scale;
  bool BottomAxisShown = false;
  bool LeftAxisShown = false;
  std::vector<SeriesShape> Series;  // one per series, in the chart's order
};

TChart::Layout TChart::ComputeLayout() const {
  Layout layout;
  layout.Font = ChartFont();
  const QFontMetricsF metrics(layout.Font);
  const RectF chart =
      InsetByPercent({0, 0, static_cast<double>(width()), static_cast<double>(height())},
                     kSideMarginPercent, marginTop_, kSideMarginPercent, marginBottom_);
  double left = chart.Left, top = chart.Top, right = chart.Right(), bottom = chart.Bottom();

  // The legend lists the points of the first series.
  if (legend_.Visible && !series_.empty() && series_[0]->Count() > 0) {
    const TChartSeries& s = *series_[0];
    for (int k = 0; k < s.Count(); ++k) {
      const int i = legend_.Inverted ? s.Count() - 1 - k : k;
      LegendLine line{DisplayText(s.Labels(i)), ValueText(s.ShownValue(i), s.ValueFormat()),
                      ToQColor(s.ValueColor(i))};
      if (legend_.TextStyle == ltsPlain) line.Value.clear();
      layout.LabelWidth = std::max(layout.LabelWidth, metrics.horizontalAdvance(line.Label));
      layout.ValueWidth = std::max(layout.ValueWidth, metrics.horizontalAdvance(line.Value));
      layout.LegendLines.push_back(line);
    }
    layout.LineHeight = std::ceil(metrics.height()) + 3;
    layout.SwatchWidth = std::clamp(legend_.ColorWidth, 10, 40);
    const double textWidth =
        layout.LabelWidth + (layout.ValueWidth > 0 ? 14 + layout.ValueWidth : 0);
    const double boxWidth =
        std::min(chart.Width, std::ceil(2 * kLegendPadX + layout.SwatchWidth + 6 + textWidth));
    const double boxHeight =
        std::ceil(2 * kLegendPadY + layout.LineHeight * layout.LegendLines.size());
    QRectF box(0, 0, boxWidth, boxHeight);
    switch (legend_.Alignment) {
      case laTop:
        box.moveTo(std::round(chart.Left + (chart.Width - boxWidth) / 2),
                   std::round(chart.Top + legend_.TopPos));
        top = box.bottom() + kLegendGap;
        break;
      case laBottom:
        box.moveTo(std::round(chart.Left + (chart.Width - boxWidth) / 2),
                   std::round(chart.Bottom() - boxHeight));
        bottom = box.top() - kLegendGap;
        break;
      case laLeft:
      case laRight: {
        const double y = std::round(chart.Top + chart.Height * legend_.TopPos / 100.0);
        if (legend_.Alignment == laLeft) {
          box.moveTo(std::round(chart.Left), y);
          left = box.right() + kLegendGap + 2;
        } else {
          box.moveTo(std::round(chart.Right() - boxWidth), y);
          right = box.left() - kLegendGap - 2;
        }
        break;
      }
    }
    layout.LegendShown = true;
    layout.LegendBox = box;
  }

  // Bars share one value axis.
  double lowest = 0, highest = 0;
  bool wholeValues = true;  // byte counts: no ticks at fractions of a byte
  for (const auto& s : series_) {
    if (!dynamic_cast<const THorizBarSeries*>(s.get())) continue;
    layout.HasBars = true;
    layout.BarCount += s->Count();
    for (int i = 0; i < s->Count(); ++i) {
      const double v = Drawable(s->ShownValue(i));
      if (v != std::floor(v)) wholeValues = false;
      lowest = std::min(lowest, Drawable(s->ShownValue(i)));
      highest = std::max(highest, Drawable(s->ShownValue(i)));
    }
  }
  if (layout.HasBars) {
    layout.BottomAxisShown = axisVisible_ && bottomAxis_.Visible && layout.BarCount > 0;
    layout.LeftAxisShown = axisVisible_ && leftAxis_.Visible;
    if (layout.BottomAxisShown) {
      bottom -= std::max(0, bottomAxis_.TickLength) + 2 + std::ceil(metrics.height());
    }
    if (layout.LeftAxisShown) {
      double widest = 0;
      for (const auto& s : series_) {
        if (!dynamic_cast<const THorizBarSeries*>(s.get())) continue;
        for (int i = 0; i < s->Count(); ++i) {
          widest = std::max(widest, metrics.horizontalAdvance(DisplayText(s->Labels(i))));
        }
      }
      left += std::min(widest, (right - left) * 0.4) + std::max(0, leftAxis_.TickLength) + 4;
    }
    const std::string& format = bottomAxis_.AxisValuesFormat;
    const std::function<double(double)> labelWidth = [&](double v) {
      return layout.BottomAxisShown ? metrics.horizontalAdvance(ValueText(v, format)) : 0.0;
    };
    layout.Scale = FitAxisScale(lowest, highest, right - left, labelWidth, kAxisLabelGap,
                                wholeValues ? 1.0 : 0.0);
    if (layout.BottomAxisShown) {
      // The end labels are centred on the plot's edges: keep them inside the chart.
      const double overLeft = labelWidth(layout.Scale.Min) / 2 + 1 - left;
      const double overRight = right + labelWidth(layout.Scale.Max) / 2 + 2 - width();
      if (overLeft > 0) left += overLeft;
      if (overRight > 0) right -= overRight;
      if (overLeft > 0 || overRight > 0) {
        layout.Scale = FitAxisScale(lowest, highest, right - left, labelWidth, kAxisLabelGap,
                                    wholeValues ? 1.0 : 0.0);
      }
    }
  }
  layout.Plot = Snapped({left, top, std::max(1.0, right - left), std::max(1.0, bottom - top)});

  const double viewAngle = ViewAngle(view3DOptions_.Elevation, view3DOptions_.Orthogonal);
  for (const auto& s : series_) {
    SeriesShape shape;
    std::vector<double> values;
    for (int i = 0; i < s->Count(); ++i) values.push_back(s->ShownValue(i));
    if (const auto* pie = dynamic_cast<const TPieSeries*>(s.get())) {
      shape.IsPie = true;
      shape.Slices = PieSlices(values, pie->rotationAngle_);
      PieView view;
      view.View3D = view3D_;
      view.ViewAngle = viewAngle;
      view.DepthPercent = chart3DPercent_;
      view.HorizOffset = view3D_ ? view3DOptions_.HorizOffset : 0;
      shape.Pie = FitPie(layout.Plot, pie->circled_, view);
    } else if (const auto* bars = dynamic_cast<const THorizBarSeries*>(s.get())) {
      BarLayout bl;
      bl.WidthPercent = bars->barWidthPercent_;
      bl.SideMargins = bars->sideMargins_;
      bl.Inverted = leftAxis_.Inverted;
      shape.Bars = BarRects(values, layout.Plot, layout.Scale, bl);
      for (RectF& r : shape.Bars) r = Snapped(r);
    }
    layout.Series.push_back(std::move(shape));
  }
  return layout;
}

int TChart::SeriesIndex(const TChartSeries* series) const {
  const auto it = std::find_if(series_.begin(), series_.end(),
                               [series](const auto& s) { return s.get() == series; });
  return it == series_.end() ? -1 : static_cast<int>(it - series_.begin());
}

int TChart::PointAt(const TChartSeries* series, int x, int y) const {
  const int at = SeriesIndex(series);
  if (at < 0) return -1;
  const Layout layout = ComputeLayout();
  const SeriesShape& shape = layout.Series[at];
  // The centre of the pixel under the mouse.
  const double px = x + 0.5, py = y + 0.5;
  if (shape.IsPie) return PieHitTest(shape.Slices, shape.Pie, px, py);
  return BarHitTest(shape.Bars, px, py);
}

TRect TChart::PointBounds(const TChartSeries* series, int index) const {
  const int at = SeriesIndex(series);
  if (at < 0) return {};
  const Layout layout = ComputeLayout();
  const SeriesShape& shape = layout.Series[at];
  if (!shape.IsPie) {
    if (index < 0 || index >= static_cast<int>(shape.Bars.size())) return {};
    return ToTRect(ToQRect(shape.Bars[index]).toAlignedRect());
  }
  const auto slice = std::find_if(shape.Slices.begin(), shape.Slices.end(),
                                  [index](const Slice& s) { return s.Index == index; });
  if (slice == shape.Slices.end()) return {};
  const QRectF topFace = ToQRect(shape.Pie.TopFace());
  QPainterPath wedge;
  wedge.moveTo(topFace.center());
  wedge.arcTo(topFace, slice->Start, slice->Sweep);
  wedge.closeSubpath();
  // The slice's side wall hangs below its top face by the pie's depth.
  const QRectF top = wedge.boundingRect();
  return ToTRect(top.united(top.translated(0, shape.Pie.Depth)).toAlignedRect());
}

// ---- The widget ----

TChart::TChart(QWidget* parent) : QWidget(parent), TControl(this) {
  InstallChartAccessibility();
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TChart::~TChart() {
  if (accessible_) accessible_->ChartGone();
}

void TChart::PointsChanged() {
  if (!accessible_ || pointsChangePending_) return;
  pointsChangePending_ = true;
  QTimer::singleShot(0, this, [this] {
    pointsChangePending_ = false;
    if (accessible_) accessible_->Renew();
  });
}

void TChart::AddSeries(std::unique_ptr<TChartSeries> series) {
  series->chart_ = this;
  series_.push_back(std::move(series));
  update();
}

void TChart::SetBevelOuterNone() {
  bevelOuter_ = false;
  update();
}

TColor TChart::DefaultColor(int index) {
  const int i = index % kDefaultColorCount;
  return kDefaultColors[i < 0 ? i + kDefaultColorCount : i];
}

void TChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(Color()));
  if (bevelOuter_) {
    const QColor face = ToQColor(Color());
    painter.setPen(face.lighter(140));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(face.darker(160));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
  }
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const Layout layout = ComputeLayout();
  for (int i = 0; i < static_cast<int>(series_.size()); ++i) {
    if (layout.Series[i].IsPie) {
      PaintPie(painter, layout, i);
    } else {
      PaintBars(painter, layout, i);
    }
  }
  PaintAxes(painter, layout);
  PaintLegend(painter, layout);
}

void TChart::PaintPie(QPainter& painter, const Layout& layout, int series) const {
  const SeriesShape& shape = layout.Series[series];
  const PieShape& pie = shape.Pie;
  if (shape.Slices.empty() || pie.RadiusX <= 0 || pie.RadiusY <= 0) return;
  const TChartSeries& s = *series_[series];
  const QRectF topFace = ToQRect(pie.TopFace());
  const QRectF bottomFace = ToQRect(pie.BottomFace());
  painter.save();

  // A soft shadow on the background under the disc.
  {
    const QPointF centre(pie.CenterX, pie.CenterY + pie.Depth + pie.RadiusY * 0.06);
    QRadialGradient shadow(QPointF(0, 0), 1.0);
    shadow.setColorAt(0.0, QColor(0, 0, 0, 70));
    shadow.setColorAt(0.85, QColor(0, 0, 0, 35));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    QBrush brush(shadow);
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.scale(pie.RadiusX * 1.04, pie.RadiusY * 1.08);
    brush.setTransform(t);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawEllipse(centre, pie.RadiusX * 1.04, pie.RadiusY * 1.08);
  }

  // Side walls: the front half of each slice's rim, shaded like a lit cylinder.
  if (pie.Depth > 0.5) {
    for (const Slice& slice : shape.Slices) {
      const QColor color = ToQColor(s.ValueColor(slice.Index));
      QLinearGradient shade(topFace.left(), 0, topFace.right(), 0);
      shade.setColorAt(0.0, Shade(color, 55));
      shade.setColorAt(0.3, Shade(color, 78));
      shade.setColorAt(0.55, Shade(color, 82));
      shade.setColorAt(1.0, Shade(color, 50));
      for (const Arc& arc : VisibleRim(slice.Start, slice.Sweep)) {
        QPainterPath wall;
        wall.arcMoveTo(topFace, arc.Start);
        wall.arcTo(topFace, arc.Start, arc.Sweep);
        wall.arcTo(bottomFace, arc.Start + arc.Sweep, -arc.Sweep);
        wall.closeSubpath();
        painter.setPen(QPen(Shade(color, 42), 1.0));
        painter.setBrush(shade);
        painter.drawPath(wall);
      }
    }
  }

  // Top faces, lit from the upper left.
  QRadialGradient light(QPointF(0, 0), 1.0, QPointF(-0.3, -0.45));
  QTransform lightAt;
  lightAt.translate(pie.CenterX, pie.CenterY);
  lightAt.scale(pie.RadiusX * 1.35, pie.RadiusY * 1.35);
  for (const Slice& slice : shape.Slices) {
    const QColor color = ToQColor(s.ValueColor(slice.Index));
    QRadialGradient gradient = light;
    gradient.setColorAt(0.0, Shade(color, 125));
    gradient.setColorAt(0.55, color);
    gradient.setColorAt(1.0, Shade(color, 88));
    QBrush brush(gradient);
    brush.setTransform(lightAt);
    QPainterPath face;
    if (slice.Sweep >= 360) {
      face.addEllipse(topFace);
    } else {
      face.moveTo(pie.CenterX, pie.CenterY);
      face.arcTo(topFace, slice.Start, slice.Sweep);
      face.closeSubpath();
    }
    painter.setPen(QPen(Shade(color, 62), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(brush);
    painter.drawPath(face);
  }
  painter.restore();
}

void TChart::PaintBars(QPainter& painter, const Layout& layout, int series) const {
  const auto* bars = static_cast<const THorizBarSeries*>(series_[series].get());
  const SeriesShape& shape = layout.Series[series];
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (int i = 0; i < static_cast<int>(shape.Bars.size()); ++i) {
    const QRectF r = ToQRect(shape.Bars[i]);
    const QColor color = ToQColor(bars->ValueColor(i));
    if (bars->barStyle_ == bsRectGradient) {
      QLinearGradient gradient(r.left(), 0, r.right(), 0);
      gradient.setColorAt(0.0, Mix(color, Qt::white, 0.6));
      gradient.setColorAt(1.0, color);
      painter.fillRect(r, gradient);
    } else {
      painter.fillRect(r, color);
    }
    // A thin darker outline, where the bar is big enough to have an inside.
    if (r.width() >= 3 && r.height() >= 3) {
      painter.setPen(Shade(color, 62));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
  }
  painter.restore();
}

void TChart::PaintAxes(QPainter& painter, const Layout& layout) const {
  if (!layout.HasBars) return;
  const QRectF plot = ToQRect(layout.Plot);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setFont(layout.Font);
  const QFontMetricsF metrics(layout.Font);
  const QColor text(Qt::black);

  if (layout.BottomAxisShown) {
    const int tick = std::max(0, bottomAxis_.TickLength);
    const std::vector<double> ticks = layout.Scale.Ticks();
    for (double v : ticks) {
      const double x = std::round(layout.Scale.ToPixel(v, plot.left(), plot.right()));
      if (bottomAxis_.GridVisible && x > plot.left() && x < plot.right() - 1) {
        painter.setPen(QPen(QColor(0, 0, 0, 90), 1, Qt::DotLine));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom() - 1));
      }
      // The last tick sits on the plot's closing pixel column, not one past it.
      const double tx = std::min(x, plot.right() - 1);
      if (tick > 0) {
        painter.setPen(ToQColor(bottomAxis_.TicksColor));
        painter.drawLine(QPointF(tx, plot.bottom()), QPointF(tx, plot.bottom() + tick - 1));
      }
      const QString label = ValueText(v, bottomAxis_.AxisValuesFormat);
      const double w = metrics.horizontalAdvance(label);
      painter.setPen(text);
      painter.drawText(
          QPointF(std::round(tx + 0.5 - w / 2), plot.bottom() + tick + 1 + metrics.ascent()),
          label);
    }
    if (bottomAxis_.AxisLineVisible) {
      painter.setPen(QPen(Qt::black, 1));
      painter.drawLine(QPointF(plot.left(), plot.bottom()),
                       QPointF(plot.right() - 1, plot.bottom()));
    }
  }

  if (layout.LeftAxisShown) {
    painter.setPen(text);
    const double labelRight = plot.left() - std::max(0, leftAxis_.TickLength) - 3;
    for (int si = 0; si < static_cast<int>(series_.size()); ++si) {
      const SeriesShape& shape = layout.Series[si];
      for (int i = 0; i < static_cast<int>(shape.Bars.size()); ++i) {
        const QRectF r = ToQRect(shape.Bars[i]);
        const QString label =
            metrics.elidedText(DisplayText(series_[si]->Labels(i)), Qt::ElideRight, labelRight - 2);
        const double w = metrics.horizontalAdvance(label);
        painter.drawText(QPointF(labelRight - w, r.center().y() + metrics.ascent() / 2 - 1), label);
      }
    }
  }

  // The back wall: outlined by its pen, never filled, so the chart's colour shows through.
  if (frameVisible_ || backWallPenVisible_) {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
  }
  painter.restore();
}

void TChart::PaintLegend(QPainter& painter, const Layout& layout) const {
  if (!layout.LegendShown) return;
  const QRectF box = layout.LegendBox;
  painter.save();
  painter.setFont(layout.Font);
  const QFontMetricsF metrics(layout.Font);
  if (legend_.ShadowSize > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 80));
    painter.drawRoundedRect(box.translated(legend_.ShadowSize, legend_.ShadowSize), 2, 2);
  }
  painter.setPen(QPen(QColor(60, 60, 60), 1));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);

  const double swatchHeight = std::round(metrics.ascent() * 0.8);
  for (int i = 0; i < static_cast<int>(layout.LegendLines.size()); ++i) {
    const LegendLine& line = layout.LegendLines[i];
    const double y = box.top() + kLegendPadY + i * layout.LineHeight;
    const double baseline =
        std::round(y + (layout.LineHeight + metrics.ascent() - metrics.descent()) / 2);
    const QRectF swatch(box.left() + kLegendPadX,
                        std::round(baseline - metrics.ascent() / 2 - swatchHeight / 2 - 1) + 0.5,
                        layout.SwatchWidth, swatchHeight);
    painter.setPen(QPen(Shade(line.Color, 55), 1));
    painter.setBrush(line.Color);
    painter.drawRect(swatch);

    const double textLeft = swatch.right() + 6;
    const double textRight = box.right() - kLegendPadX;
    painter.setPen(Qt::black);
    // Values are right-aligned in their column: on the right (ltsRightValue) or before the
    // labels (ltsLeftValue); a label too long for the box is cut with an ellipsis.
    const double valueWidth = metrics.horizontalAdvance(line.Value);
    if (line.Value.isEmpty()) {
      painter.drawText(QPointF(textLeft, baseline),
                       metrics.elidedText(line.Label, Qt::ElideRight, textRight - textLeft));
    } else if (legend_.TextStyle == ltsLeftValue) {
      const double labelLeft = textLeft + layout.ValueWidth + 14;
      painter.drawText(QPointF(labelLeft - 14 - valueWidth, baseline), line.Value);
      painter.drawText(QPointF(labelLeft, baseline),
                       metrics.elidedText(line.Label, Qt::ElideRight, textRight - labelLeft));
    } else {
      painter.drawText(QPointF(textRight - valueWidth, baseline), line.Value);
      const double room = textRight - textLeft - layout.ValueWidth - 8;
      painter.drawText(QPointF(textLeft, baseline),
                       metrics.elidedText(line.Label, Qt::ElideRight, room));
    }
  }
  painter.restore();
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
