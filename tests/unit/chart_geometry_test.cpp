/*
 * Checks the geometry of pie charts, bar charts, value axes and legends with plain numbers,
 * without drawing anything. Most tests walk a table of inputs and expected results worked out by
 * hand, and stream the case's name or input so that a failure tells which row broke. The pie tests
 * chain the functions as a chart would: values become slices, an area becomes a pie shape, and
 * both together answer a hit test. The bar tests do the same with a scale and the rectangles made
 * from it. Angles are in degrees, counter-clockwise from the right, while pixel y grows downwards.
 */
#include "chart/ChartGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace ChartGeometry;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// An absolute tolerance, used for degrees, percentages and pixels alike. Doubles near 360 lie
// about 6e-14 apart, so it leaves room for rounding and still catches a real error.
constexpr double kEps = 1e-9;

// Feeds failure messages only. std::to_string writes six decimals, so two angles that differ by
// less than that look equal here and can still fail the kEps check.
std::string Describe(const std::vector<Slice>& slices) {
  std::string out;
  for (const Slice& s : slices) {
    out += "{" + std::to_string(s.Index) + " " + std::to_string(s.Start) + " " +
           std::to_string(s.Sweep) + "}";
  }
  return out;
}

// ---- Slices ----

struct SlicesCase {
  // The expected list holds only slices that get drawn. Each one's Index is the position in
  // values, so it can skip numbers: {0, 5} gives a single slice with Index 1.
  const char* name;
  std::vector<double> values;
  double rotation;
  std::vector<Slice> expected;
};

TEST(ChartGeometryPie, SlicesFollowTheValuesCounterClockwiseFromTheRotation) {
  // A sweep is the value's part of 360: 1 and 3 give 90 and 270. Starts are brought back into one
  // turn, so 320 + 180 becomes 140, 765 becomes 45 and -90 becomes 270. Twice 1e308 is more than a
  // double can hold, so a plain sum would be infinite and every share of it zero.
  const SlicesCase cases[] = {
      {"quarter and rest", {1, 3}, 0, {{0, 0, 90}, {1, 90, 270}}},
      {"program's rotation", {1, 1}, 320, {{0, 320, 180}, {1, 140, 180}}},
      {"zero value gets no slice", {0, 5}, 320, {{1, 320, 360}}},
      {"negative value gets no slice", {-3, 1, 1}, 0, {{1, 0, 180}, {2, 180, 180}}},
      {"NaN counts as nothing", {kNaN, 2}, 10, {{1, 10, 360}}},
      {"infinity counts as nothing", {kInf, 1, 3}, 0, {{1, 0, 90}, {2, 90, 270}}},
      {"negative rotation", {1}, -90, {{0, 270, 360}}},
      {"rotation past a full turn", {1, 1}, 765, {{0, 45, 180}, {1, 225, 180}}},
      {"huge values do not overflow", {1e308, 1e308}, 0, {{0, 0, 180}, {1, 180, 180}}},
      {"total of zero draws nothing", {0, 0}, 320, {}},
      {"only negatives draw nothing", {-1, -2}, 0, {}},
      {"no values", {}, 0, {}},
  };
  for (const auto& c : cases) {
    const std::vector<Slice> got = PieSlices(c.values, c.rotation);
    // ASSERT leaves the test here on a mismatch, because the loop below indexes the expected list
    // by the size of the result and would read past its end.
    ASSERT_EQ(got.size(), c.expected.size()) << c.name << ": " << Describe(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Index, c.expected[i].Index) << c.name;
      EXPECT_NEAR(got[i].Start, c.expected[i].Start, kEps) << c.name;
      EXPECT_NEAR(got[i].Sweep, c.expected[i].Sweep, kEps) << c.name;
    }
  }
}

TEST(ChartGeometryPie, SweepsOfManyUnevenSlicesCloseTheCircleExactly) {
  // The values span twelve powers of ten. The smallest slice, 1e-3 of about 1.12e9, sweeps only
  // some 3e-10 degrees, yet it must neither vanish nor shift its neighbours.
  const std::vector<double> values = {1, 1e-3, 7, 123456789, 0.5, 3, 1e9, 2};
  const std::vector<Slice> slices = PieSlices(values, 320);
  double sum = 0;
  for (const Slice& s : slices) sum += s.Sweep;
  EXPECT_NEAR(sum, 360.0, 1e-9);
  // Each slice starts where the previous one ended.
  for (std::size_t i = 1; i < slices.size(); ++i) {
    // fmod is needed because an end may pass 360 while a start does not: the 1e9 slice runs from
    // about 359.56 to 680, which is 320 again. The comparison relies on no joint lying at 0
    // degrees, where rounding could set a value near 360 against one near 0. Keep that in mind
    // when changing the values or the rotation.
    EXPECT_NEAR(std::fmod(slices[i - 1].Start + slices[i - 1].Sweep, 360.0), slices[i].Start, 1e-9);
  }
}

// The index counts in the values, not in the slices, so a value that has no slice can still be
// asked for and gives 0, as does an index outside the list. Example: for {1, -5, 3} the total is
// 4, and index 2 gives 3 / 4 = 75 percent.
TEST(ChartGeometryPie, ShareIsThePartOfThePieTheSliceShows) {
  const struct {
    std::vector<double> values;
    int index;
    double percent;
  } cases[] = {
      {{1536, 4608}, 0, 25},
      {{1536, 4608}, 1, 75},
      {{7}, 0, 100},
      {{1, 0, 3}, 1, 0},      // a zero value has no slice
      {{1, -5, 3}, 2, 75},    // nor has a negative one, and it takes nothing from the rest
      {{kNaN, 2, 2}, 1, 50},  // nor a value that is no number
      {{kInf, 2}, 1, 100},
      {{0, 0}, 0, 0},   // nothing positive: no pie at all
      {{1, 3}, -1, 0},  // no such value
      {{1, 3}, 2, 0},
      {{1.5e308, 1.5e308, 1e308}, 2, 25},  // huge values do not overflow the sum
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(PieShare(c.values, c.index), c.percent, kEps)
        << Describe(PieSlices(c.values, 0)) << " index " << c.index;
  }
}

// A slice owns the angle it starts at but not the one it ends at, so 90 belongs to the second
// slice and 89.999 to the first. Angles outside one turn are reduced first: -10 counts as 350, 725
// as 5.
TEST(ChartGeometryPie, AngleFindsTheSliceThatHoldsIt) {
  const std::vector<Slice> slices = PieSlices({1, 3}, 0);  // 0..90 and 90..360
  const struct {
    double angle;
    int index;
  } cases[] = {{45, 0}, {0, 0}, {90, 1}, {89.999, 0}, {359.9, 1}, {-10, 1}, {360, 0}, {725, 0}};
  for (const auto& c : cases) EXPECT_EQ(SliceAt(slices, c.angle), c.index) << c.angle;
  EXPECT_EQ(SliceAt({}, 10), -1);
  // A slice that wraps past 0 degrees.
  const std::vector<Slice> wrapping = PieSlices({1, 1}, 320);  // 320..140, 140..320
  // A plain check that 10 lies between 320 and 140 would fail. Measured from the start, 10 degrees
  // is 50 into a sweep of 180, so the first slice holds it.
  EXPECT_EQ(SliceAt(wrapping, 10), 0);
  EXPECT_EQ(SliceAt(wrapping, 330), 0);
  EXPECT_EQ(SliceAt(wrapping, 200), 1);
}

TEST(ChartGeometryPie, ElevationGivesTheAngleAboveThePlane) {
  // 315 is 45 degrees short of a full turn and gives 45, just as -45 does. An elevation of 0 or
  // 360 gives 10 instead of 0, since a pie seen exactly from its edge would have no height at all.
  // The orthogonal case gives 60 where the same elevation otherwise gives 45.
  const struct {
    int elevation;
    bool orthogonal;
    double angle;
  } cases[] = {{315, false, 45}, {345, false, 15}, {270, false, 90}, {30, false, 30},
               {360, false, 10}, {0, false, 10},   {-45, false, 45}, {315, true, 60}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ViewAngle(c.elevation, c.orthogonal), c.angle) << c.elevation;
  }
}

// ---- The pie's shape ----

TEST(ChartGeometryPie, FlatPieIsACircleOrFillsTheArea) {
  const RectF area{10, 20, 200, 100};
  // The view angle and depth are filled in on purpose: with View3D off they must change nothing.
  // The circle's radius is half the shorter side, 100 / 2 = 50, while the stretched pie takes half
  // of each side.
  const PieView flat{.View3D = false, .ViewAngle = 45, .DepthPercent = 75, .HorizOffset = 0};
  const PieShape circled = FitPie(area, true, flat);
  EXPECT_DOUBLE_EQ(circled.RadiusX, 50);
  EXPECT_DOUBLE_EQ(circled.RadiusY, 50);
  EXPECT_DOUBLE_EQ(circled.Depth, 0);  // no depth without a 3-D view
  EXPECT_DOUBLE_EQ(circled.CenterX, 110);
  EXPECT_DOUBLE_EQ(circled.CenterY, 70);
  const PieShape stretched = FitPie(area, false, flat);
  EXPECT_DOUBLE_EQ(stretched.RadiusX, 100);
  EXPECT_DOUBLE_EQ(stretched.RadiusY, 50);
}

TEST(ChartGeometryPie, TiltedPieWithDepthFillsTheAreaHeightAndStaysRound) {
  // The program's pie: 45 degrees above the plane, 3-D percentage 75.
  for (const RectF area : {RectF{0, 40, 480, 250}, RectF{5, 30, 500, 100}}) {
    const PieShape pie = FitPie(area, true, {.View3D = true, .ViewAngle = 45, .DepthPercent = 75});
    // A circle seen from 45 degrees above its plane looks flattened by this sine, about 0.707. The
    // expected depth carries the same factor.
    const double s = std::sin(std::numbers::pi / 4);
    EXPECT_NEAR(pie.RadiusY, pie.RadiusX * s, kEps);
    EXPECT_NEAR(pie.Depth, pie.RadiusX * 0.75 * kPieThicknessPerRadius * s, kEps);
    // These two checks show that the height is the limit here: the top face touches the upper edge
    // of the area, and the bottom face, lower by the depth, touches the lower one.
    EXPECT_NEAR(pie.TopFace().Top, area.Top, kEps);
    EXPECT_NEAR(pie.BottomFace().Bottom(), area.Bottom(), kEps);
    EXPECT_NEAR(pie.CenterX, area.Left + area.Width / 2, kEps);
    EXPECT_LE(pie.TopFace().Width, area.Width);
  }
}

TEST(ChartGeometryPie, WideTiltedPieIsLimitedByTheWidthAndCentredVertically) {
  const RectF area{0, 0, 100, 400};
  const PieShape pie = FitPie(area, true, {.View3D = true, .ViewAngle = 45, .DepthPercent = 75});
  EXPECT_DOUBLE_EQ(pie.RadiusX, 50);
  const double height = pie.BottomFace().Bottom() - pie.TopFace().Top;
  // The width stops the radius at 50, so height is left over, and the space above the top face
  // must equal the space below the bottom face.
  EXPECT_NEAR(pie.TopFace().Top - area.Top, area.Bottom() - pie.BottomFace().Bottom(), kEps);
  EXPECT_LT(height, 400);
}

TEST(ChartGeometryPie, HorizontalOffsetMovesThePieRightAndKeepsItInside) {
  const RectF area{0, 0, 100, 400};
  const PieShape pie = FitPie(area, true, {.View3D = true, .ViewAngle = 90, .HorizOffset = 10});
  // The centre moves from 50 to 60, which leaves 40 pixels to the right edge, and the radius
  // shrinks to that. A radius still at 50 would reach 110, outside the area.
  EXPECT_DOUBLE_EQ(pie.CenterX, 60);
  EXPECT_DOUBLE_EQ(pie.RadiusX, 40);
  EXPECT_LE(pie.TopFace().Right(), area.Right());
}

TEST(ChartGeometryPie, AreaTooSmallGivesNoPie) {
  // The last area is positive but still too narrow: half its width is 7.5, and the offset of 10
  // uses up more than that.
  for (const RectF area : {RectF{0, 0, 0, 0}, RectF{0, 0, 10, -5}, RectF{0, 0, 15, 50}}) {
    const PieShape pie = FitPie(area, true, {.View3D = true, .HorizOffset = 10});
    EXPECT_EQ(pie.RadiusX, 0);
    EXPECT_EQ(pie.RadiusY, 0);
  }
}

TEST(ChartGeometryPie, OnlyTheFrontHalfOfTheRimIsVisible) {
  // The front half runs from 180 to 360 degrees. A slice from 300 sweeping 300 ends at 600, which
  // is 240, so it shows 300..360 and then 180..240. The arcs are listed by rising start, not in
  // the order the slice passes them. A full turn from 200 gives one arc, not two that meet at 200.
  const struct {
    double start, sweep;
    std::vector<Arc> arcs;
  } cases[] = {
      {0, 90, {}},                         // back right quarter
      {180, 90, {{180, 90}}},              // front left quarter
      {320, 180, {{320, 40}}},             // starts at the front, turns to the back
      {140, 180, {{180, 140}}},            // comes round from the back
      {300, 300, {{180, 60}, {300, 60}}},  // front, back, front again
      {0, 360, {{180, 180}}},              // whole pie
      {200, 360, {{180, 180}}},            // whole pie starting at the front
      {10, 0, {}},                         // nothing
      {-90, 45, {{270, 45}}},              // negative start
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VisibleRim(c.start, c.sweep), c.arcs) << c.start << " " << c.sweep;
  }
}

TEST(ChartGeometryPie, HitTestFindsSliceOnTopFaceAndOnSideWall) {
  // At x = 100 the top face ends at y = 150 and the wall at 170, so 160 hits and 175 misses. The
  // wall follows the curve: at x = 195 it spans only about 115.6 to 135.6, which is why y = 155
  // misses there.
  const PieShape pie{.CenterX = 100, .CenterY = 100, .RadiusX = 100, .RadiusY = 50, .Depth = 20};
  const std::vector<Slice> back = PieSlices({1, 3}, 0);     // 0: 0..90 (back right)
  const std::vector<Slice> front = PieSlices({1, 3}, 270);  // 0: 270..360 (front right)
  const struct {
    const std::vector<Slice>* slices;
    double x, y;
    int index;
    const char* where;
  } cases[] = {
      {&back, 150, 80, 0, "top face, back right"},
      {&back, 50, 80, 1, "top face, back left"},
      {&back, 100, 100, 0, "centre"},
      {&back, 100, 160, 1, "side wall at the front"},
      {&back, 100, 175, -1, "below the side wall"},
      {&back, 250, 100, -1, "right of the pie"},
      {&back, 195, 155, -1, "below the wall near the right end"},
      {&front, 170, 145, 0, "side wall under the front right slice"},
      {&front, 30, 145, 1, "side wall under the front left"},
      {&front, 100, 49, -1, "above the top face"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PieHitTest(*c.slices, pie, c.x, c.y), c.index) << c.where;
  }
  EXPECT_EQ(PieHitTest({}, pie, 100, 100), -1);
  // A default PieShape has no radius, so a hit test that scales by the radii has to answer -1
  // before dividing by them.
  EXPECT_EQ(PieHitTest(back, PieShape{}, 0, 0), -1);
}

// ---- Axis ----

TEST(ChartGeometryAxis, StepsAreOneTwoOrFiveTimesAPowerOfTen) {
  // The result is the smallest round step not below the input: 2.1 gives 5, 7 gives 10, and a step
  // that is already round stays as it is. Zero, negative numbers and NaN give 1, so a usable step
  // always comes back.
  const struct {
    double raw, step;
  } up[] = {{1, 1},     {1.5, 2},      {2, 2},          {2.1, 5}, {5, 5},  {7, 10},  {0.03, 0.05},
            {2e8, 2e8}, {123456, 2e5}, {9.99e15, 1e16}, {0, 1},   {-1, 1}, {kNaN, 1}};
  for (const auto& c : up) EXPECT_DOUBLE_EQ(NiceStepAtLeast(c.raw), c.step) << c.raw;
  const struct {
    double step, next;
  } next[] = {{1, 2}, {2, 5}, {5, 10}, {0.5, 1}, {2e9, 5e9}, {0.02, 0.05}};
  for (const auto& c : next) EXPECT_DOUBLE_EQ(NextNiceStep(c.step), c.next) << c.step;
}

TEST(ChartGeometryAxis, ScaleTakesTheFinestRoundStepWhoseLabelsFit) {
  const auto fixed40 = [](double) { return 40.0; };
  // Labels of 40 pixels with a gap of 8 need 48 each. For 1000 on 480 pixels, step 100 gives
  // exactly 48, and an exact fit counts. For 1050 the same step needs 11 intervals of 43.6, so 200
  // is taken and the end moves to 1200. On 30 pixels nothing fits, and a single interval remains.
  const struct {
    double lowest, highest, length;
    AxisScale expected;
    const char* name;
  } cases[] = {
      {0, 1000, 480, {0, 1000, 100}, "labels just fit at 48 px"},
      {0, 1050, 480, {0, 1200, 200}, "end rounded up to the step"},
      {0, 0, 480, {0, 1, 0.1}, "nothing to show"},
      {-300, 700, 480, {-300, 700, 100}, "negative values"},
      {200, 700, 480, {0, 700, 100}, "axis always starts at 0"},
      {0, 1000, 30, {0, 1000, 1000}, "too short: one step"},
      {0, 1e20, 480, {0, 1e20, 1e19}, "beyond 2^53"},
      {0, kNaN, 480, {0, 1, 0.1}, "NaN counts as 0"},
  };
  for (const auto& c : cases) {
    const AxisScale s = FitAxisScale(c.lowest, c.highest, c.length, fixed40, 8);
    EXPECT_DOUBLE_EQ(s.Min, c.expected.Min) << c.name;
    EXPECT_DOUBLE_EQ(s.Max, c.expected.Max) << c.name;
    EXPECT_DOUBLE_EQ(s.Step, c.expected.Step) << c.name;
  }
}

TEST(ChartGeometryAxis, WholeNumberedDataKeepsWholeSteps) {
  const auto fixed20 = [](double) { return 20.0; };
  // A minStep of 0 sets no lower limit. Each label needs 20 + 12 = 32 pixels, so 500 pixels hold
  // at most 15 intervals. For 2.5, step 0.1 would need 25 of them, while 0.2 needs 13 and ends at
  // 2.6.
  const struct {
    double highest, minStep;
    AxisScale expected;
  } cases[] = {
      {5, 0, {0, 5, 0.5}}, {5, 1, {0, 5, 1}},       {0, 1, {0, 1, 1}},
      {3, 1, {0, 3, 1}},   {1e9, 1, {0, 1e9, 1e8}}, {2.5, 0.001, {0, 2.6, 0.2}},
  };
  for (const auto& c : cases) {
    const AxisScale s = FitAxisScale(0, c.highest, 500, fixed20, 12, c.minStep);
    EXPECT_DOUBLE_EQ(s.Max, c.expected.Max) << c.highest << " " << c.minStep;
    EXPECT_DOUBLE_EQ(s.Step, c.expected.Step) << c.highest << " " << c.minStep;
  }
}

TEST(ChartGeometryAxis, WideLabelsForceACoarserStep) {
  // Labels grow with the number: 7 px per digit plus 12 for the unit.
  const auto byDigits = [](double v) {
    return 12.0 + 7.0 * std::to_string(static_cast<long long>(v)).size();
  };
  const AxisScale s = FitAxisScale(0, 123456789, 500, byDigits, 10);
  const double spacing = 500.0 / s.Intervals();
  const std::vector<double> ticks = s.Ticks();
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    // Labels are centred on their ticks, so two neighbours need half of each width plus the gap of
    // 10. At step 5e7 there are 3 intervals of about 167 pixels, and the widest pair needs 75 + 10
    // = 85.
    EXPECT_GE(spacing, (byDigits(ticks[i - 1]) + byDigits(ticks[i])) / 2 + 10);
  }
  EXPECT_GE(s.Max, 123456789);
  // 2e7 would put labels of 68 and 75 px only 71 px apart.
  EXPECT_DOUBLE_EQ(s.Step, 5e7);
}

TEST(ChartGeometryAxis, TicksAreExactMultiplesOfTheStep) {
  const AxisScale quarter{0, 1000, 250};
  EXPECT_EQ(quarter.Ticks(), (std::vector<double>{0, 250, 500, 750, 1000}));
  const AxisScale tenths{-0.3, 0.3, 0.1};
  const std::vector<double> t = tenths.Ticks();
  ASSERT_EQ(t.size(), 7u);
  // Adding 0.1 three times to -0.3 leaves a tiny remainder instead of 0, and close to zero this
  // comparison allows practically no error. The ticks therefore have to come from whole multiples
  // of the step.
  EXPECT_DOUBLE_EQ(t[3], 0.0);
  EXPECT_DOUBLE_EQ(t[6], 0.3);
  EXPECT_DOUBLE_EQ(t[0], -0.3);
  // A step of 0 would never reach the end of the axis, so it yields no ticks.
  EXPECT_TRUE(AxisScale({0, 1, 0}).Ticks().empty());
}

TEST(ChartGeometryAxis, ValuesMapLinearlyOntoPixels) {
  const AxisScale s{0, 100, 10};
  // The last two arguments are the pixels of Min and Max. Swapping them reverses the axis: 25 of
  // 100 lies at 100 from the left, or at 400 - 100 = 300.
  EXPECT_DOUBLE_EQ(s.ToPixel(25, 0, 400), 100);
  EXPECT_DOUBLE_EQ(s.ToPixel(25, 400, 0), 300);
  EXPECT_DOUBLE_EQ(s.ToPixel(0, 10, 410), 10);
  EXPECT_DOUBLE_EQ(AxisScale({5, 5, 1}).ToPixel(5, 10, 20), 10);  // empty scale
}

// ---- Bars ----

void ExpectRect(const RectF& got, const RectF& want, const char* name) {
  EXPECT_NEAR(got.Left, want.Left, 1e-6) << name;
  EXPECT_NEAR(got.Top, want.Top, 1e-6) << name;
  EXPECT_NEAR(got.Width, want.Width, 1e-6) << name;
  EXPECT_NEAR(got.Height, want.Height, 1e-6) << name;
}

TEST(ChartGeometryBars, BarsFillTheirSlotsFromTheTopWhenInverted) {
  const RectF plot{10, 20, 400, 100};
  const AxisScale scale{0, 100, 10};
  const std::vector<double> values = {100, 50, 0};
  // Three bars share 100 pixels: each slot is 33.33 high, the bar takes 28.33 of it, and 2.5 stay
  // free on either side.
  const double slot = 100.0 / 3, bar = slot * 0.85, pad = (slot - bar) / 2;
  const auto inverted =
      BarRects(values, plot, scale, {.WidthPercent = 85, .SideMargins = false, .Inverted = true});
  ASSERT_EQ(inverted.size(), 3u);
  ExpectRect(inverted[0], {10, 20 + pad, 400, bar}, "first bar on top, full length");
  ExpectRect(inverted[1], {10, 20 + slot + pad, 200, bar}, "second bar, half length");
  ExpectRect(inverted[2], {10, 20 + 2 * slot + pad, 2, bar}, "zero bar shows as a sliver");
  EXPECT_LT(inverted[0].Bottom(), inverted[1].Top);

  const auto upright =
      BarRects(values, plot, scale, {.WidthPercent = 85, .SideMargins = false, .Inverted = false});
  ExpectRect(upright[0], {10, 120 - slot + pad, 400, bar}, "first bar at the bottom");

  const auto margins =
      BarRects(values, plot, scale, {.WidthPercent = 100, .SideMargins = true, .Inverted = true});
  // The margins add half a slot at each end, so the height is divided by 4 instead of 3 and a slot
  // is 25.
  ExpectRect(margins[0], {10, 20 + 12.5, 400, 25}, "half a slot before the first bar");
  ExpectRect(margins[2], {10, 20 + 62.5, 2, 25}, "half a slot after the last bar");
}

TEST(ChartGeometryBars, NegativeAndOddValuesRunFromTheZeroLine) {
  const RectF plot{0, 0, 200, 10};
  const AxisScale scale{-50, 50, 10};
  const auto rects = BarRects({-25, 25, kNaN, -0.0}, plot, scale, {.WidthPercent = 100});
  // The zero line lies at x = 100, with 2 pixels to a unit. Passing the result's own Top and
  // Height leaves only the horizontal extent to be compared.
  ExpectRect(rects[0], {50, rects[0].Top, 50, rects[0].Height}, "negative runs left");
  ExpectRect(rects[1], {100, rects[1].Top, 50, rects[1].Height}, "positive runs right");
  ExpectRect(rects[2], {100, rects[2].Top, 2, rects[2].Height}, "NaN as zero");
  EXPECT_TRUE(BarRects({}, plot, scale, {}).empty());
}

TEST(ChartGeometryBars, HitTestGivesTheFirstBarHoldingThePoint) {
  const RectF plot{10, 20, 400, 100};
  const auto rects = BarRects({100, 50, 0}, plot, {0, 100, 10},
                              {.WidthPercent = 85, .SideMargins = false, .Inverted = true});
  // With these settings the bars cover y from 22.5 to 50.8, 55.8 to 84.2 and 89.2 to 117.5. The
  // zero bar is 2 pixels wide, from x = 10 to 12, so it can still be hit.
  const struct {
    double x, y;
    int index;
    const char* where;
  } cases[] = {
      {200, 36, 0, "middle of the first bar"},
      {10, 22.6, 0, "its top left corner"},
      {150, 70, 1, "second bar"},
      {300, 70, -1, "right of the shorter second bar"},
      {100, 53, -1, "gap between the bars"},
      {11, 100, 2, "sliver of the zero bar"},
      {5, 36, -1, "left of the bars"},
      {200, 121, -1, "below the plot"},
  };
  for (const auto& c : cases) EXPECT_EQ(BarHitTest(rects, c.x, c.y), c.index) << c.where;
  // Touching bars: the first one wins on the shared edge.
  const auto touching = BarRects({10, 10}, {0, 0, 100, 20}, {0, 10, 1}, {.WidthPercent = 100});
  EXPECT_EQ(BarHitTest(touching, 50, 10), 0);
  EXPECT_EQ(BarHitTest({}, 0, 0), -1);
}

TEST(ChartGeometry, MarginsInPercentOfWidthAndHeight) {
  const RectF r = InsetByPercent({0, 0, 528, 342}, 3, 3, 3, 3);
  EXPECT_DOUBLE_EQ(r.Left, 15.84);
  EXPECT_DOUBLE_EQ(r.Top, 10.26);
  EXPECT_DOUBLE_EQ(r.Right(), 528 - 15.84);
  EXPECT_DOUBLE_EQ(r.Bottom(), 342 - 10.26);
  // Sixty percent from both sides is more than the whole, and the result must count as empty
  // instead of having a negative size.
  EXPECT_TRUE(InsetByPercent({0, 0, 10, 10}, 60, 0, 60, 0).IsEmpty());
}

// ---- Legend ----

// Seven pixels per byte: widths that are easy to check by hand.
double SevenPerByte(const std::string& text) {
  return 7.0 * static_cast<double>(text.size());
}

TEST(ChartGeometryLegend, BoxHoldsColourBoxWidestLabelAndWidestValue) {
  const RectF area{10, 20, 500, 300};
  const struct {
    const char* name;
    std::vector<LegendEntry> entries;
    double labelWidth, valueWidth, boxWidth;
  } cases[] = {
      // 2 × 6 padding + 20 colour box + 6 gap + 49 label
      {"labels only", {{"abcdefg", ""}, {"ab", ""}}, 49, 0, 87},
      // ... + 14 between value and label + 35 value
      {"with values", {{"ab", "12345"}, {"abcdefg", "1"}}, 49, 35, 136},
      {"one line shows a value", {{"abc", ""}, {"a", "12"}}, 21, 14, 87},
      {"empty texts", {{"", ""}}, 0, 0, 38},
  };
  for (const auto& c : cases) {
    // The widest label and the widest value may come from different lines. One value anywhere adds
    // the value column and its gap for the whole box: 12 + 20 + 6 + 21 + 14 + 14 = 87.
    const LegendBox legend = FitLegend(c.entries, area, {}, SevenPerByte);
    EXPECT_DOUBLE_EQ(legend.LabelWidth, c.labelWidth) << c.name;
    EXPECT_DOUBLE_EQ(legend.ValueWidth, c.valueWidth) << c.name;
    EXPECT_DOUBLE_EQ(legend.Box.Width, c.boxWidth) << c.name;
    // 2 × 4 padding and 16 pixels a line.
    EXPECT_DOUBLE_EQ(legend.Box.Height, 8 + 16.0 * c.entries.size()) << c.name;
  }
}

TEST(ChartGeometryLegend, EachSidePlacesTheBoxAndLeavesTheRestForThePlot) {
  const RectF area{10, 20, 500, 300};  // right edge 510, bottom edge 320
  // 2 × 6 padding + 10 colour box + 6 gap + 49 label + 14 gap + 14 value = 105; 8 + 2 × 16 = 40.
  const std::vector<LegendEntry> entries = {{"abcdefg", "1"}, {"ab", "12"}};
  const struct {
    const char* name;
    LegendSide side;
    int topPos;
    RectF box;
    Edges rest;
  } cases[] = {
      // Centred: 10 + (500 - 105) / 2 = 207.5, rounded; TopPos pixels down; 6 pixels apart.
      {"top", LegendSide::Top, 5, {208, 25, 105, 40}, {10, 71, 510, 320}},
      {"bottom", LegendSide::Bottom, 5, {208, 280, 105, 40}, {10, 20, 510, 274}},
      // TopPos percent of the height down: 20 + 300 × 10 %; 8 pixels apart.
      {"left", LegendSide::Left, 10, {10, 50, 105, 40}, {123, 20, 510, 320}},
      {"right", LegendSide::Right, 10, {405, 50, 105, 40}, {10, 20, 397, 320}},
  };
  for (const auto& c : cases) {
    LegendStyle style;
    style.Side = c.side;
    style.TopPos = c.topPos;
    style.ColorWidth = 10;
    style.LineHeight = 16;
    const LegendBox legend = FitLegend(entries, area, style, SevenPerByte);
    // The bottom box ends at 320 whatever TopPos says. The rest stops short of the box by the gap:
    // 25 + 40 + 6 = 71 below a top legend, 405 - 8 = 397 beside a right one.
    EXPECT_EQ(legend.Box, c.box) << c.name << ": " << legend.Box.Left << "," << legend.Box.Top;
    EXPECT_DOUBLE_EQ(legend.Rest.Left, c.rest.Left) << c.name;
    EXPECT_DOUBLE_EQ(legend.Rest.Top, c.rest.Top) << c.name;
    EXPECT_DOUBLE_EQ(legend.Rest.Right, c.rest.Right) << c.name;
    EXPECT_DOUBLE_EQ(legend.Rest.Bottom, c.rest.Bottom) << c.name;
  }
}

TEST(ChartGeometryLegend, ColourBoxWidthIsKeptWithinTenAndFortyPixels) {
  const RectF area{0, 0, 400, 200};
  // Only the first element names std::pair. The list's type is deduced from it, and the bare
  // braces after it could not supply one.
  for (const auto& [asked, kept] : {std::pair{0, 10}, {10, 10}, {25, 25}, {40, 40}, {99, 40}}) {
    LegendStyle style;
    style.ColorWidth = asked;
    const LegendBox legend = FitLegend({{"a", ""}}, area, style, SevenPerByte);
    EXPECT_DOUBLE_EQ(legend.SwatchWidth, kept) << asked;
    EXPECT_DOUBLE_EQ(legend.Box.Width, 12 + kept + 6 + 7) << asked;
  }
}

TEST(ChartGeometryLegend, BoxNeverOutgrowsTheAreaAndFractionsRoundUp) {
  const std::vector<LegendEntry> entries = {{std::string(100, 'x'), "1"}};
  LegendStyle style;
  style.Side = LegendSide::Right;
  const LegendBox wide = FitLegend(entries, {0, 0, 300, 100}, style, SevenPerByte);
  // The label alone would take 700 pixels, so the box is cut to the area's 300 and its left edge
  // stays at 0.
  EXPECT_DOUBLE_EQ(wide.Box.Width, 300);
  EXPECT_DOUBLE_EQ(wide.Box.Left, 0);
  const LegendBox narrow =
      FitLegend({{"a", ""}}, {0, 0, 300, 100}, style, [](const std::string&) { return 10.25; });
  EXPECT_DOUBLE_EQ(narrow.Box.Width, 49);  // 12 + 20 + 6 + 10.25, rounded up
  style.LineHeight = 15.5;
  EXPECT_DOUBLE_EQ(FitLegend(entries, {0, 0, 300, 100}, style, SevenPerByte).Box.Height, 24);
}

// ---- Pixels ----

TEST(ChartGeometry, SnappedRectanglesLieOnWholePixelsAndKeepAtLeastOne) {
  // The edges are rounded, not the size: 1.4 and 11.6 become 1 and 12, a width of 11, where
  // rounding 10.2 would give 10. Rectangles that share an edge therefore still meet. If both edges
  // land on the same pixel, as 5.5 and 5.7 do on 6, the size is raised to 1.
  const struct {
    RectF in, out;
  } cases[] = {
      {{1.4, 2.6, 10.2, 5.5}, {1, 3, 11, 5}},  // right 11.6 → 12, bottom 8.1 → 8
      {{0, 0, 0, 0}, {0, 0, 1, 1}},
      {{5.5, 5.5, 0.2, 0.2}, {6, 6, 1, 1}},
      {{-3.2, -1.5, 2, 2}, {-3, -2, 2, 3}},  // -1.5 → -2, 0.5 → 1: away from zero
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Snapped(c.in), c.out) << c.in.Left << "," << c.in.Top;
  }
}

}  // namespace
