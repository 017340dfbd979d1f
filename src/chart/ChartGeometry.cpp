/*
 * Turns data values into places on the screen and finds the value at a given point. For a pie,
 * PieSlices makes angles from the values, FitPie makes the ellipse from the area, and PieHitTest
 * needs both. For bars, FitAxisScale picks the scale, then BarRects places the values on it and
 * BarHitTest searches the rectangles. No state is kept between calls, so a hit test matches the
 * picture only when it gets the same slices, shape or rectangles that were painted.
 */
#include "chart/ChartGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ChartGeometry {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

// fmod keeps the sign, so -90 stays -90 and then becomes 270. The last test is needed because a
// tiny negative remainder plus 360 can round to exactly 360, which lies outside [0, 360).
double NormalizeAngle(double angle) {
  double a = std::fmod(angle, 360.0);
  if (a < 0) a += 360.0;
  return a >= 360.0 ? 0.0 : a;
}

}  // namespace

RectF InsetByPercent(const RectF& outer, double leftPct, double topPct, double rightPct,
                     double bottomPct) {
  const double left = outer.Width * leftPct / 100;
  const double right = outer.Width * rightPct / 100;
  const double top = outer.Height * topPct / 100;
  const double bottom = outer.Height * bottomPct / 100;
  return {outer.Left + left, outer.Top + top, std::max(0.0, outer.Width - left - right),
          std::max(0.0, outer.Height - top - bottom)};
}

// Rounds the edges, not the size, so that rectangles sharing an edge still share it unless one is
// thinner than a pixel. Edges at 10.4 and 20.6 become 10 and 21, a width of 11.
RectF Snapped(const RectF& r) {
  const double left = std::round(r.Left);
  const double top = std::round(r.Top);
  const double right = std::max(left + 1, std::round(r.Right()));
  const double bottom = std::max(top + 1, std::round(r.Bottom()));
  return {left, top, right - left, bottom - top};
}

double Drawable(double value) {
  return std::isfinite(value) ? value : 0.0;
}

// ---- Pie ----

namespace {

// The positive values summed relative to the largest one, so that huge values cannot overflow.
struct PieTotal {
  double Largest = 0;
  double Total = 0;  // in units of Largest; 0 when no value is positive
};

PieTotal SumOfSlices(const std::vector<double>& values) {
  PieTotal sum;
  for (double v : values) sum.Largest = std::max(sum.Largest, Drawable(v));
  if (!(sum.Largest > 0)) return sum;
  for (double v : values) {
    // Each quotient is at most 1 and the largest value adds exactly 1, so Total is at least 1
    // here. Callers can divide by it once they know that Largest is positive.
    if (Drawable(v) > 0) sum.Total += v / sum.Largest;
  }
  return sum;
}

}  // namespace

// For values 1, 1, 2 and a rotation of 90, the relative values 0.5, 0.5 and 1 add up to 2, so the
// slices start at 90, 180 and 270 and sweep 90, 90 and 180. Index is the place in `values`, which
// differs from the place in the list once a value is skipped.
std::vector<Slice> PieSlices(const std::vector<double>& values, double rotation) {
  const auto [largest, total] = SumOfSlices(values);
  std::vector<Slice> slices;
  if (!(largest > 0)) return slices;
  // Angles from the running sum, so that rounding never leaves a gap or an overlap at the end.
  double before = 0;
  for (int i = 0; i < static_cast<int>(values.size()); ++i) {
    const double v = Drawable(values[i]) / largest;
    if (!(v > 0)) continue;
    const double start = 360.0 * before / total;
    before += v;
    const double end = 360.0 * before / total;
    if (end - start <= 0) continue;  // too small to register against the total
    slices.push_back({i, NormalizeAngle(rotation + start), std::min(360.0, end - start)});
  }
  return slices;
}

double PieShare(const std::vector<double>& values, int index) {
  if (index < 0 || index >= static_cast<int>(values.size())) return 0;
  const auto [largest, total] = SumOfSlices(values);
  if (!(largest > 0) || !(Drawable(values[index]) > 0)) return 0;
  return 100.0 * (values[index] / largest) / total;
}

int SliceAt(const std::vector<Slice>& slices, double angle) {
  const double a = NormalizeAngle(angle);
  for (const Slice& s : slices) {
    if (s.Sweep >= 360.0) return s.Index;
    // A slice may run past 360: with Start 350 and Sweep 20, angle 5 gives -345, then 15, which is
    // inside. The end is exclusive, so a shared border belongs to the slice that starts there.
    double into = a - s.Start;
    if (into < 0) into += 360.0;
    if (into < s.Sweep) return s.Index;
  }
  return -1;
}

double ViewAngle(int elevation, bool orthogonal) {
  if (orthogonal) return 60.0;
  const double e = NormalizeAngle(elevation);
  const double above = e > 180.0 ? 360.0 - e : e;
  return std::clamp(above, 10.0, 90.0);
}

PieShape FitPie(const RectF& area, bool circled, const PieView& view) {
  // The lower bound of 10 keeps the sine, and so the height per radius that is divided by below,
  // above 0. A flat view uses 90, where the face is not squashed.
  const double angle = view.View3D ? std::clamp(view.ViewAngle, 10.0, 90.0) : 90.0;
  const double sinv = std::sin(angle / kDegrees);
  const double cosv = view.View3D ? std::cos(angle / kDegrees) : 0.0;
  const double thickness =
      view.View3D ? std::clamp(view.DepthPercent, 0, 100) / 100.0 * kPieThicknessPerRadius : 0.0;
  // Height on screen of a disc of radius 1: the squashed top face plus the visible depth.
  const double heightPerRadius = 2 * sinv + thickness * cosv;
  // The offset shortens the radius whichever way it points, so the moved pie stays inside the
  // area: a width of 200 and an offset of -20 give a radius of 80 around 80, just touching the
  // left edge.
  const double maxRadiusX = area.Width / 2 - std::abs(view.HorizOffset);
  const double radiusForHeight = area.Height / heightPerRadius;
  PieShape pie;
  if (maxRadiusX <= 0 || radiusForHeight <= 0) return pie;
  const double radiusY = circled ? std::min(maxRadiusX, radiusForHeight) : radiusForHeight;
  pie.RadiusX = circled ? radiusY : maxRadiusX;
  pie.RadiusY = radiusY * sinv;
  pie.Depth = radiusY * thickness * cosv;
  pie.CenterX = area.Left + area.Width / 2 + view.HorizOffset;
  pie.CenterY = area.Top + (area.Height - (2 * pie.RadiusY + pie.Depth)) / 2 + pie.RadiusY;
  return pie;
}

std::vector<Arc> VisibleRim(double start, double sweep) {
  std::vector<Arc> arcs;
  if (!(sweep > 0)) return arcs;
  const double s = NormalizeAngle(start);
  const double e = s + std::min(sweep, 360.0);
  // The arc lies within [0, 720); the front half appears there as [180, 360] and [540, 720].
  for (double front : {180.0, 540.0}) {
    const double from = std::max(s, front);
    const double to = std::min(e, front + 180.0);
    // Start 300 and sweep 300 end at 600 and give 300 to 360 and 540 to 600, stored as {300, 60}
    // and {180, 60}; the swap below puts the lower start first.
    if (to > from) arcs.push_back({from >= 360.0 ? from - 360.0 : from, to - from});
  }
  if (arcs.size() == 2) {
    // Two pieces add up to the whole front only when the slice goes all the way round; they become
    // one arc, without a seam between them.
    if (arcs[0].Sweep + arcs[1].Sweep >= 180.0) return {{180.0, 180.0}};
    if (arcs[1].Start < arcs[0].Start) std::swap(arcs[0], arcs[1]);
  }
  return arcs;
}

int PieHitTest(const std::vector<Slice>& slices, const PieShape& pie, double x, double y) {
  if (!(pie.RadiusX > 0) || !(pie.RadiusY > 0)) return -1;
  const double dx = (x - pie.CenterX) / pie.RadiusX;
  // Screen y grows downwards while angles run counter-clockwise, so y is turned over. Dividing by
  // the radii makes the ellipse a unit circle, on which atan2 gives the parametric angle the
  // slices use.
  const double dy = (pie.CenterY - y) / pie.RadiusY;
  if (dx * dx + dy * dy <= 1.0) return SliceAt(slices, std::atan2(dy, dx) * kDegrees);
  // The side wall: below the front edge of the top face, down to the bottom face's front edge.
  if (pie.Depth <= 0 || std::abs(dx) > 1.0) return -1;
  const double frontEdge = pie.CenterY + pie.RadiusY * std::sqrt(1.0 - dx * dx);
  if (y < frontEdge || y > frontEdge + pie.Depth) return -1;
  // acos yields 0 to 180, the back half; subtracting from 360 gives the front: dx of -1, 0 and 1
  // become 180, 270 and 360.
  return SliceAt(slices, 360.0 - std::acos(dx) * kDegrees);
}

// ---- Axis ----

int AxisScale::Intervals() const {
  if (!(Step > 0)) return 0;
  return static_cast<int>(std::lround((Max - Min) / Step));
}

std::vector<double> AxisScale::Ticks() const {
  std::vector<double> ticks;
  if (!(Step > 0)) return ticks;
  const double first = std::round(Min / Step);
  const int count = Intervals();
  ticks.reserve(count + 1);
  for (int i = 0; i <= count; ++i) ticks.push_back((first + i) * Step);
  return ticks;
}

double AxisScale::ToPixel(double value, double from, double to) const {
  if (!(Max > Min)) return from;
  return from + (value - Min) / (Max - Min) * (to - from);
}

namespace {

// The power of ten at or below `value`, and the value's mantissa against it.
double PowerOfTenBelow(double value) {
  return std::pow(10.0, std::floor(std::log10(value)));
}

}  // namespace

double NiceStepAtLeast(double raw) {
  if (!(raw > 0) || !std::isfinite(raw)) return 1.0;
  const double power = PowerOfTenBelow(raw);
  const double mantissa = raw / power;
  constexpr double kSlack = 1e-9;  // 2e8 / 1e8 may come out a hair above 2
  if (mantissa <= 1 + kSlack) return power;
  if (mantissa <= 2 + kSlack) return 2 * power;
  if (mantissa <= 5 + kSlack) return 5 * power;
  return 10 * power;
}

double NextNiceStep(double step) {
  if (!(step > 0) || !std::isfinite(step)) return 1.0;
  const double power = PowerOfTenBelow(step);
  const double mantissa = step / power;
  // The limits lie between the round mantissas 1, 2 and 5, so a step slightly off through rounding
  // still finds its successor: 20 gives 50, and 50 gives 100.
  if (mantissa < 1.5) return 2 * power;
  if (mantissa < 3.5) return 5 * power;
  return 10 * power;
}

namespace {

AxisScale ScaleWithStep(double lo, double hi, double step) {
  constexpr double kSlack = 1e-9;  // a value a rounding error above a tick stays on it
  AxisScale scale;
  scale.Step = step;
  scale.Min = std::floor(lo / step + kSlack) * step;
  scale.Max = std::ceil(hi / step - kSlack) * step;
  // A range smaller than the slack puts both ends on one tick. Adding a step leaves ToPixel a span
  // to divide by: a highest value of 1e-10 with step 1 gives 0 to 1.
  if (!(scale.Max > scale.Min)) scale.Max = scale.Min + step;
  return scale;
}

bool LabelsFit(const AxisScale& scale, double length,
               const std::function<double(double)>& labelWidth, double gap) {
  const int intervals = scale.Intervals();
  if (intervals < 1) return true;
  const double spacing = length / intervals;
  if (spacing < gap + 1) return false;  // hopeless; no need to measure
  const std::vector<double> ticks = scale.Ticks();
  double previous = labelWidth(ticks[0]);
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    const double width = labelWidth(ticks[i]);
    // Each label reaches half its width to either side of its tick: widths 30 and 40 with a gap of
    // 12 need 47 pixels of spacing.
    if ((previous + width) / 2 + gap > spacing) return false;
    previous = width;
  }
  return true;
}

}  // namespace

AxisScale FitAxisScale(double lowest, double highest, double length,
                       const std::function<double(double value)>& labelWidth, double gap,
                       double minStep) {
  constexpr double kLimit = 1e300;  // keeps the range itself finite
  const double lo = std::clamp(std::min(0.0, Drawable(lowest)), -kLimit, 0.0);
  double hi = std::clamp(std::max(0.0, Drawable(highest)), 0.0, kLimit);
  if (!(hi > lo)) hi = lo + 1;
  const double range = hi - lo;
  // Start at a step that gives at most about one tick per few pixels and coarsen until the
  // labels fit; the coarsest candidate, a single step over the whole range, is taken regardless.
  const double intervalsAtMost = std::max(1.0, std::floor(length / std::max(gap + 1, 2.0)));
  // A length of 300 and a gap of 12 allow 23 intervals, so a range of 100 asks for about 4.3 and
  // starts at step 5. Applying minStep once is enough, as later steps only grow.
  double step = NiceStepAtLeast(std::max(range / intervalsAtMost, minStep));
  for (int attempt = 0; attempt < 64; ++attempt) {
    const AxisScale scale = ScaleWithStep(lo, hi, step);
    if (scale.Intervals() <= 1 || LabelsFit(scale, length, labelWidth, gap)) return scale;
    step = NextNiceStep(step);
  }
  return ScaleWithStep(lo, hi, step);
}

// ---- Horizontal bars ----

std::vector<RectF> BarRects(const std::vector<double>& values, const RectF& plot,
                            const AxisScale& scale, const BarLayout& layout) {
  std::vector<RectF> rects;
  if (values.empty()) return rects;
  const int count = static_cast<int>(values.size());
  // The side margins together take one more slot. Four bars in a height of 100 get slots of 20,
  // with their middles at 20, 40, 60 and 80.
  const double slot = plot.Height / (count + (layout.SideMargins ? 1 : 0));
  const double before = layout.SideMargins ? slot / 2 : 0;
  const double thickness = slot * std::clamp(layout.WidthPercent, 1, 100) / 100.0;
  const double zero = scale.ToPixel(0, plot.Left, plot.Right());
  rects.reserve(values.size());
  for (int i = 0; i < count; ++i) {
    const double fromTop = before + (i + 0.5) * slot;
    const double centre = plot.Top + (layout.Inverted ? fromTop : plot.Height - fromTop);
    const double value = Drawable(values[i]);
    double end = scale.ToPixel(value, plot.Left, plot.Right());
    if (std::abs(end - zero) < layout.MinLength) {
      end = zero + (value < 0 ? -layout.MinLength : layout.MinLength);
    }
    rects.push_back({std::min(zero, end), centre - thickness / 2, std::abs(end - zero), thickness});
  }
  return rects;
}

int BarHitTest(const std::vector<RectF>& rects, double x, double y) {
  for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
    if (rects[i].Contains(x, y)) return i;
  }
  return -1;
}

}  // namespace ChartGeometry
