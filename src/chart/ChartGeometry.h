// The arithmetic behind the charts, free of any toolkit: pie slices and the tilted pie's
// ellipse, bar rectangles, axis scales with round steps, the legend's box, and the hit tests
// that find the point under the mouse. The widgets measure text and paint; everything they place
// comes from here.
//
// Angles are in degrees, counter-clockwise from the 3 o'clock direction, as in Qt's drawPie and
// arcTo (90 is 12 o'clock, 270 is 6 o'clock, the front of a tilted pie). On an ellipse an angle
// is the parametric one: the angle the point had on the circle before the pie was tilted.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ChartGeometry {

struct RectF {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
  double Right() const { return Left + Width; }
  double Bottom() const { return Top + Height; }
  bool IsEmpty() const { return Width <= 0 || Height <= 0; }
  // Edges included, so a point on the border of a shape counts as inside it.
  bool Contains(double x, double y) const {
    return x >= Left && x <= Right() && y >= Top && y <= Bottom();
  }
  bool operator==(const RectF&) const = default;
};

// The rectangle left inside `outer` after the margins, each in percent of the height (top,
// bottom) or of the width (left, right).
RectF InsetByPercent(const RectF& outer, double leftPct, double topPct, double rightPct,
                     double bottomPct);

// The rectangle on whole pixels, so that bars and frames are crisp; never thinner than a pixel.
RectF Snapped(const RectF& r);

// A value that a chart can draw: finite values pass; NaN and infinities count as 0.
double Drawable(double value);

// ---- Pie ----

struct Slice {
  int Index = 0;     // the point's position in the series
  double Start = 0;  // [0, 360)
  double Sweep = 0;  // (0, 360]
};

// The slices of a pie in the order of the values, the first starting at `rotation` and each
// following counter-clockwise. Values that are zero, negative or not finite get no slice; when
// nothing positive is left there are no slices at all.
std::vector<Slice> PieSlices(const std::vector<double>& values, double rotation);

// The share of the pie, in percent, that value `index` takes: what its slice shows. 0 for a
// value with no slice and for an index out of range.
double PieShare(const std::vector<double>& values, int index);

// The slice that holds `angle`, or -1 (the slice's Index, not its place in the list).
int SliceAt(const std::vector<Slice>& slices, double angle);

// How high above the pie's plane the eye is, in degrees: 90 looks straight down on a round
// pie, smaller angles squash it into a flatter ellipse. An elevation of 315 looks from 45 degrees
// above; an orthogonal view ignores the elevation and uses the common oblique 60 degrees.
// Clamped to [10, 90] so that the pie never turns into a line.
double ViewAngle(int elevation, bool orthogonal);

struct PieShape {
  double CenterX = 0;  // centre of the top face
  double CenterY = 0;
  double RadiusX = 0;
  double RadiusY = 0;  // the top face's half height on screen
  double Depth = 0;    // how far the bottom face lies below the top one, in pixels
  RectF TopFace() const { return {CenterX - RadiusX, CenterY - RadiusY, 2 * RadiusX, 2 * RadiusY}; }
  RectF BottomFace() const {
    return {CenterX - RadiusX, CenterY - RadiusY + Depth, 2 * RadiusX, 2 * RadiusY};
  }
};

// The disc's thickness as a share of its radius at a 3-D percentage of 100.
constexpr double kPieThicknessPerRadius = 0.4;

struct PieView {
  bool View3D = true;
  double ViewAngle = 45;   // see ViewAngle(); ignored without a 3-D view (then 90)
  int DepthPercent = 15;   // the disc's thickness, in percent of kPieThicknessPerRadius × radius
  double HorizOffset = 0;  // moves the pie to the right, in pixels
};

// Fits the tilted disc into `area`, centred (then moved by the horizontal offset). A circled pie
// is round in its own plane whatever the area's proportions; otherwise it stretches to fill the
// area. An area too small for anything gives zero radii.
PieShape FitPie(const RectF& area, bool circled, const PieView& view);

struct Arc {
  double Start = 0;
  double Sweep = 0;
  bool operator==(const Arc&) const = default;
};

// The parts of a slice's outer rim that face the viewer of a pie tilted towards them: the front
// half, angles 180 to 360. At most two arcs, each with a positive sweep.
std::vector<Arc> VisibleRim(double start, double sweep);

// The slice under (x, y): on the top face, or on the visible side wall below it. -1 elsewhere.
int PieHitTest(const std::vector<Slice>& slices, const PieShape& pie, double x, double y);

// ---- Axis ----

struct AxisScale {
  double Min = 0;
  double Max = 1;
  double Step = 1;
  int Intervals() const;
  // Values of the ticks from Min to Max; computed from the interval index, so they carry no
  // accumulated rounding.
  std::vector<double> Ticks() const;
  // Position of `value` on an axis from `from` (Min) to `to` (Max); `to` may be less than `from`.
  double ToPixel(double value, double from, double to) const;
};

// The next round step (1, 2 or 5 times a power of ten) at or above `raw`; `raw` > 0.
double NiceStepAtLeast(double raw);
// The round step after `step` (1 → 2 → 5 → 10 ...).
double NextNiceStep(double step);

// A scale from min(0, lowest) to max(0, highest), both ends on multiples of a round step, with
// the finest step whose labels fit: neighbouring labels, centred on their ticks, keep `gap`
// pixels between them on an axis `length` pixels long. `labelWidth` measures a tick's label.
// An empty range (all values 0) gives 0 to 1. No step is finer than `minStep` (1 keeps the
// ticks of whole-numbered data, such as byte counts, on whole numbers).
AxisScale FitAxisScale(double lowest, double highest, double length,
                       const std::function<double(double value)>& labelWidth, double gap,
                       double minStep = 0);

// ---- Horizontal bars ----

struct BarLayout {
  int WidthPercent = 70;    // the bar's share of its slot
  bool SideMargins = true;  // half a slot of space before the first and after the last bar
  bool Inverted = false;    // the first bar at the top (else at the bottom)
  double MinLength = 2;     // a bar of 0 still shows (and can be pointed at) as a sliver
};

// One rectangle per value, in the order of the values: bar i sits in slot i along the plot's
// height and runs from the scale's 0 to its value along the width.
std::vector<RectF> BarRects(const std::vector<double>& values, const RectF& plot,
                            const AxisScale& scale, const BarLayout& layout);

// The first rectangle that holds (x, y), or -1.
int BarHitTest(const std::vector<RectF>& rects, double x, double y);

// ---- Legend ----

// An area by its four edges, for a layout that takes room off its sides one part after another.
struct Edges {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
};

enum class LegendSide { Left, Right, Top, Bottom };

// Room inside the legend's frame around its lines, and between it and the plot.
constexpr double kLegendPadX = 6;
constexpr double kLegendPadY = 4;
constexpr double kLegendGap = 6;
// Between a line's colour box and its text, and between a value and its label.
constexpr double kLegendSwatchGap = 6;
constexpr double kLegendValueGap = 14;

struct LegendEntry {
  std::string Label;
  std::string Value;  // empty when the line shows no value
};

struct LegendStyle {
  LegendSide Side = LegendSide::Right;
  int TopPos = 10;         // Top: pixels below the area's top; Left, Right: percent of its height
  int ColorWidth = 20;     // the colour box's width, kept within [10, 40]
  double LineHeight = 16;  // the height of one line
};

struct LegendBox {
  RectF Box;   // the frame, at whole pixels, no wider than the area
  Edges Rest;  // the area left beside the legend, for the plot
  double SwatchWidth = 0;
  double LabelWidth = 0;  // of the widest label
  double ValueWidth = 0;  // of the widest value; 0 when no line shows one
};

// Measures a text, in pixels.
using TextWidth = std::function<double(const std::string& text)>;

// Places a legend of `entries` on its side of `area`: at the top centred and `TopPos` pixels
// down, at the bottom centred on the area's bottom edge, on the left or right `TopPos` percent of
// the height down. The box holds a colour box and the text of each line (value and label
// `kLegendValueGap` apart) inside its padding.
LegendBox FitLegend(const std::vector<LegendEntry>& entries, const RectF& area,
                    const LegendStyle& style, const TextWidth& textWidth);

}  // namespace ChartGeometry
