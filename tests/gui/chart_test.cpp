// The charts drawn offscreen at the program's pane sizes: what shows where, and which point the
// mouse is over. The grabs are saved to /tmp (chart_*.png) to be looked at.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "vcl/ExtCtrls.h"

namespace {

// Charts are built at a fixed size by SetUpPie or SetUpBars, filled with points and rendered to an
// image, where Find turns the pixels near one colour into a count and a bounding box. Those boxes
// stand in for the layout: tests compare them with each other, and feed positions taken from the
// image back into Clicked or the mouse, so drawing and hit testing must agree. A chart takes over
// its series and the window holds the chart, so the raw pointers the helpers return are valid only
// while the window lives.
constexpr TColor kWindowBlue = 0x00CC8A00;  // RGB(0, 138, 204)
// A double, so 7 * kGiB is 7516192768 where the same product in int would overflow.
constexpr double kGiB = 1024.0 * 1024 * 1024;

// A top-level window holding one chart, the size of the program's pane.
class ChartWindow {
 public:
  // The chart fills the window and becomes its child. Nothing is shown yet: Grab renders a hidden
  // widget too, so only tests that need real window events call Show.
  ChartWindow(int width, int height) {
    window_.resize(width, height);
    window_.move(40, 40);
    chart_ = new TChart(&window_);
    chart_->SetColor(kWindowBlue);
    chart_->setGeometry(0, 0, width, height);
  }
  TChart* Chart() const { return chart_; }
  // ASSERT_TRUE needs a void function and returns only from this one, so after a failed exposure
  // the calling test is marked failed but keeps running.
  void Show() {
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  QImage Grab(const char* file) const {
    // Format_RGB32 reads back with alpha 255, the same as an opaque QColor::rgb(), which lets the
    // tests compare pixels for equality.
    QImage image = chart_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The result of save() is ignored: a picture that can't be written doesn't fail a test. Cases
    // sharing a file name overwrite each other's picture.
    image.save(QString::fromUtf8(file));
    return image;
  }

 private:
  QWidget window_;
  // Not deleted here: window_ is its Qt parent and destroys it.
  TChart* chart_;
};

// The pie chart's design settings.
TPieSeries* SetUpPie(TChart* chart) {
  chart->SetBevelOuterNone();
  chart->SetAllowZoom(false);
  chart->SetAllowPanning(false);
  chart->SetTitleVisible(false);
  chart->SetFrameVisible(false);
  chart->SetAxisVisible(false);
  chart->SetView3DWalls(false);
  chart->SetBackWallPenVisible(false);
  chart->SetClipPoints(false);
  chart->SetMarginTop(3);
  chart->SetMarginBottom(3);
  chart->SetView3D(true);
  chart->SetChart3DPercent(75);
  // The whole struct is assigned, so an option not named here goes back to its default. Elevation
  // 315 is 45 degrees short of a full turn, the tilt the width and height checks of the slices
  // count on.
  chart->View3DOptions() = {
      .Orthogonal = false, .Elevation = 315, .Rotation = 360, .Perspective = 0, .HorizOffset = 10};
  chart->Legend().Alignment = laTop;
  chart->Legend().TextStyle = ltsRightValue;
  // Points are added directory first, rest second; inverted, the legend lists the rest first.
  chart->Legend().Inverted = true;
  chart->Legend().ShadowSize = 0;
  chart->Legend().ColorWidth = 10;
  chart->Legend().TopPos = 0;
  auto series = std::make_unique<TPieSeries>();
  // The pointer is taken before the move, since AddSeries leaves `series` empty.
  TPieSeries* pie = series.get();
  pie->SetCircled(true);
  pie->SetRotationAngle(320);
  pie->SetValueFormat("#,##0.### b");
  chart->AddSeries(std::move(series));
  return pie;
}

// The bar chart's design settings.
THorizBarSeries* SetUpBars(TChart* chart) {
  chart->SetBevelOuterNone();
  chart->SetAllowZoom(false);
  chart->SetView3D(false);
  chart->SetView3DWalls(false);
  chart->SetTitleVisible(false);
  // Without a legend a bar's colour shows only in the bar itself, so Find can locate a bar by
  // colour over the whole image.
  chart->Legend().Visible = false;
  chart->SetMarginTop(3);
  chart->SetMarginBottom(3);
  chart->BottomAxis().AxisLineVisible = false;
  chart->BottomAxis().GridVisible = false;
  chart->BottomAxis().TickLength = 2;
  chart->BottomAxis().TicksColor = clBlack;
  chart->BottomAxis().AxisValuesFormat = "#,##0.### b";
  chart->LeftAxis().Visible = false;
  // Bars are placed by index, and inverting this axis puts index 0 at the top. It matters even
  // though the axis itself is hidden.
  chart->LeftAxis().Inverted = true;
  auto series = std::make_unique<THorizBarSeries>();
  THorizBarSeries* bars = series.get();
  bars->SetColorEachPoint(true);
  // With the gradient only part of a bar has the bar's own colour, so a colour search finds the
  // coloured end and not the full length.
  bars->SetBarStyle(bsRectGradient);
  bars->SetBarWidthPercent(85);
  bars->SetSideMargins(false);
  bars->SetValueFormat("#,##0.### b");
  chart->AddSeries(std::move(series));
  return bars;
}

// A TColor keeps red in the lowest byte and blue in the third: 0x00CC8A00 gives red 0x00, green
// 0x8A = 138 and blue 0xCC = 204.
QColor Rgb(TColor c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Each channel is compared by itself and the limit is inclusive. With tolerance 40, yellow (255,
// 255, 0) accepts (215, 255, 40) but not (214, 255, 0); tolerance 0 asks for the exact colour.
bool Near(QRgb pixel, const QColor& c, int tolerance) {
  return std::abs(qRed(pixel) - c.red()) <= tolerance &&
         std::abs(qGreen(pixel) - c.green()) <= tolerance &&
         std::abs(qBlue(pixel) - c.blue()) <= tolerance;
}

// The bounding box of the matching pixels, with all four edges inclusive. When nothing matched,
// count is 0 and the edges keep their starting values, so a test has to check count before it
// relies on the box.
struct Region {
  int count = 0;
  int top = -1;
  int bottom = -1;
  // Larger than any column, so the first match replaces it through std::min.
  int left = 1 << 30;
  int right = -1;
};

// Where pixels close to `color` lie, between rows `fromRow` and `toRow`.
Region Find(const QImage& image, const QColor& color, int tolerance, int fromRow = 0,
            int toRow = -1) {
  Region r;
  // `toRow` is exclusive and a negative value means the image's height. Searching up to and
  // including a row therefore takes that row + 1.
  if (toRow < 0) toRow = image.height();
  for (int y = fromRow; y < toRow; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!Near(image.pixel(x, y), color, tolerance)) continue;
      ++r.count;
      // Rows are visited downwards, so the first match fixes top and the latest one is the bottom.
      // Columns start over in each row and need min and max.
      if (r.top < 0) r.top = y;
      r.bottom = y;
      r.left = std::min(r.left, x);
      r.right = std::max(r.right, x);
    }
  }
  return r;
}

const QColor kYellow(255, 255, 0);
const QColor kPureBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);
// kWindowBlue in Qt's channel order; the two must be changed together.
const QColor kBackground(0, 138, 204);

// ---- Pie ----

TEST(ChartPanel, TakesItsParentsColourAndKeepsFollowingIt) {
  TPanel panel(nullptr);
  panel.resize(300, 200);
  panel.SetColor(kWindowBlue);
  auto* chart = new TChart(&panel);
  chart->SetBounds(0, 0, 300, 200);
  // The chart gets no SetColor of its own in this test, so the blue can only come from the panel.
  chart->SetParentColor(true);
  SetUpPie(chart);
  QImage image = chart->grab().toImage();
  EXPECT_EQ(image.pixel(2, 2), kBackground.rgb());
  // The pie has no points here, so nothing covers this spot near the bottom.
  EXPECT_EQ(image.pixel(150, 190), kBackground.rgb());
  // Only the panel is told about the new colour; the chart has to pick it up before the next grab.
  panel.SetColor(clWhite);
  image = chart->grab().toImage();
  EXPECT_EQ(image.pixel(2, 2), QColor(Qt::white).rgb());
}

TEST(ChartPie, DirectoryAgainstDriveShowsBothSlicesUnderTheLegend) {
  for (const auto& [w, h, file] : {std::tuple{528, 342, "/tmp/chart_pie.png"},
                                   std::tuple{528, 170, "/tmp/chart_pie_small.png"}}) {
    ChartWindow window(w, h);
    TPieSeries* pie = SetUpPie(window.Chart());
    pie->AddPie(1 * kGiB, "Rozmiar Katalogu ", clYellow);
    pie->AddPie(7 * kGiB, "Reszta Dysku ", clBlue);
    const QImage image = window.Grab(file);

    EXPECT_EQ(image.pixel(1, 1), kBackground.rgb()) << "the chart's colour shows around it";
    EXPECT_EQ(image.pixel(w - 2, h - 2), kBackground.rgb());
    // Exact white is taken as the legend's background. Its bottom row splits the image, which
    // keeps the legend's own yellow and blue boxes out of the slice counts.
    const Region legend = Find(image, kWhite, 0);
    const Region yellow = Find(image, kYellow, 40, legend.bottom + 1);
    const Region blue = Find(image, kPureBlue, 60, legend.bottom + 1);
    ASSERT_GT(legend.count, 500) << file;
    EXPECT_LT(legend.top, h * 0.1) << "legend at the top";
    EXPECT_GT(yellow.count, 300) << file;
    // On a flat disc blue would cover 7 times the yellow area. Half of that is asked for, which
    // leaves room for the tilt and the pie's depth: 1000 yellow pixels need more than 3500 blue
    // ones.
    EXPECT_GT(blue.count, 7 * yellow.count / 2) << "the rest of the drive is the bigger slice";
    // The pie lies below the legend and inside the chart.
    EXPECT_GT(std::min(yellow.top, blue.top), legend.bottom);
    EXPECT_LT(std::max(yellow.bottom, blue.bottom), h - 1);
    EXPECT_GT(std::min(yellow.left, blue.left), 0);
    EXPECT_LT(std::max(yellow.right, blue.right), w - 1);
    // Circled: as wide as a disc seen from 45 degrees is tall, give or take the depth.
    const int pieWidth = std::max(yellow.right, blue.right) - std::min(yellow.left, blue.left);
    const int pieHeight = std::max(yellow.bottom, blue.bottom) - std::min(yellow.top, blue.top);
    // A disc tilted by 45 degrees is about 0.71 times as tall as it is wide: 200 across gives 141
    // down, and the depth adds to that. The ratio of width to height so stays between 1 and 2.
    EXPECT_GT(pieWidth, pieHeight);
    EXPECT_LT(pieWidth, 2 * pieHeight);
  }
}

TEST(ChartPie, LegendListsTheLastPointFirst) {
  ChartWindow window(528, 342);
  TPieSeries* pie = SetUpPie(window.Chart());
  pie->AddPie(1 * kGiB, "Rozmiar Katalogu ", clYellow);
  pie->AddPie(7 * kGiB, "Reszta Dysku ", clBlue);
  const QImage image = window.Grab("/tmp/chart_pie_legend.png");
  const Region legend = Find(image, kWhite, 0);
  // The colour boxes: the blue one (last point) above the yellow one.
  const Region blueBox = Find(image, kPureBlue, 0, 0, legend.bottom + 1);
  // Tolerance 0 and the row limit keep the search to the legend; `legend.bottom + 1` still
  // includes its last row.
  const Region yellowBox = Find(image, kYellow, 0, 0, legend.bottom + 1);
  ASSERT_GT(blueBox.count, 20);
  ASSERT_GT(yellowBox.count, 20);
  // Comparing one box's bottom with the other's top proves the entries stand on separate rows,
  // though the legend lies along the top edge.
  EXPECT_LT(blueBox.bottom, yellowBox.top);
}

TEST(ChartPie, NothingToDrawLeavesOnlyTheLegend) {
  const struct {
    double directory, rest;
    int yellow, blue;  // 1: the slice shows, 0: it must not
    const char* name;
  } cases[] = {
      {0, 0, 0, 0, "total of zero"},
      {0, 8 * kGiB, 0, 1, "empty directory: only the drive"},
      {1 * kGiB, -1 * kGiB, 1, 0, "failed capacity: negative rest"},
  };
  // The last case is the subtle one: 1 GiB and -1 GiB add up to 0, yet yellow must show. A
  // negative value has to count as nothing, not be subtracted from the total.
  for (const auto& c : cases) {
    ChartWindow window(528, 342);
    TPieSeries* pie = SetUpPie(window.Chart());
    pie->AddPie(c.directory, "Rozmiar Katalogu ", clYellow);
    pie->AddPie(c.rest, "Reszta Dysku ", clBlue);
    const QImage image = window.Grab("/tmp/chart_pie_case.png");
    const Region legend = Find(image, kWhite, 0);
    EXPECT_GT(legend.count, 500) << c.name;
    // Both sides are booleans, so one check covers a slice that must show and one that must not.
    EXPECT_EQ(Find(image, kYellow, 40, legend.bottom + 1).count > 0, c.yellow == 1) << c.name;
    EXPECT_EQ(Find(image, kPureBlue, 60, legend.bottom + 1).count > 0, c.blue == 1) << c.name;
  }
}

TEST(ChartPie, ClickedNamesTheSliceUnderEveryPixelOfItsColour) {
  ChartWindow window(528, 342);
  TPieSeries* pie = SetUpPie(window.Chart());
  pie->AddPie(1 * kGiB, "Rozmiar Katalogu ", clYellow);
  pie->AddPie(5 * kGiB, "Reszta Dysku ", clBlue);
  const QImage image = window.Grab("/tmp/chart_pie_hit.png");
  const int legendBottom = Find(image, kWhite, 0).bottom;
  int yellowHits = 0, blueHits = 0;
  // One pixel in nine is tried, starting just below the legend so that its colour boxes aren't
  // taken for slices.
  for (int y = legendBottom + 2; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) {
      const QRgb p = image.pixel(x, y);
      // Tighter than the tolerances used for counting. Pixels that match none of the three
      // colours, such as blended edges, are not tested.
      if (Near(p, kYellow, 30)) {
        EXPECT_EQ(pie->Clicked(x, y), 0) << x << "," << y;
        ++yellowHits;
      } else if (Near(p, kPureBlue, 40)) {
        EXPECT_EQ(pie->Clicked(x, y), 1) << x << "," << y;
        ++blueHits;
      } else if (p == kBackground.rgb()) {
        EXPECT_EQ(pie->Clicked(x, y), -1) << x << "," << y;
      }
    }
  }
  // Without these minimums the loop would pass on an image with no slices at all. At one pixel in
  // nine, 50 hits stand for some 450 pixels.
  EXPECT_GT(yellowHits, 50);
  EXPECT_GT(blueHits, 250);
}

TEST(ChartPie, EverySliceOfAManySlicedPieShowsInItsDefaultColour) {
  // The chart's defaults otherwise: legend on the right with values first, a shadow.
  ChartWindow window(528, 342);
  TChart* chart = window.Chart();
  auto series = std::make_unique<TPieSeries>();
  TPieSeries* pie = series.get();
  chart->AddSeries(std::move(series));
  chart->View3DOptions().Orthogonal = false;
  chart->View3DOptions().Elevation = 315;
  chart->SetChart3DPercent(40);
  pie->SetCircled(true);
  // The values add up to 100, so each is also its slice's percentage; the smallest is 5.
  const double values[] = {30, 20, 15, 12, 10, 8, 5};
  // No colour is passed, so each point falls back to the default colour of its index.
  for (double v : values) pie->AddPie(v, "Kawałek " + std::to_string(static_cast<int>(v)));
  const QImage image = window.Grab("/tmp/chart_pie_many.png");
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(pie->ValueColor(i), TChart::DefaultColor(i));
    // Beyond the legend's colour box: a slice shows many pixels of its colour.
    EXPECT_GT(Find(image, Rgb(TChart::DefaultColor(i)), 6).count, 60) << "slice " << i;
  }
}

// ---- Bars ----

struct Subdir {
  const char* name;
  double bytes;
};

// The order is part of the tests, which name bars by index and find them by DefaultColor(index).
// Index 8 (Gry) is the longest, 3 (Windows) the second, 2 (tmp) far less than a pixel long at this
// scale, and 5 (pusty) exactly zero.
const std::vector<Subdir> kTwelve = {
    {"Dokumenty i ustawienia użytkownika", 3.2 * kGiB},
    {"Program Files", 9.7 * kGiB},
    {"tmp", 12345},
    {"Windows", 14.9 * kGiB},
    {"Muzyka z bardzo długą nazwą katalogu, która się nie mieści", 1.4 * kGiB},
    {"pusty", 0},
    {"Zdjęcia 2023", 5.5 * kGiB},
    {"src", 48.0 * 1024 * 1024},
    {"Gry", 22.1 * kGiB},
    {"kopie zapasowe", 700.0 * 1024 * 1024},
    {"Łódź", 1536},
    {"var", 2.0 * kGiB},
};

TEST(ChartBars, TwelveBarsRunDownwardsInTheirOrderWithTheValueAxisBelow) {
  ChartWindow window(528, 170);
  THorizBarSeries* bars = SetUpBars(window.Chart());
  for (const Subdir& d : kTwelve) bars->Add(d.bytes, d.name, clDefault);
  const QImage image = window.Grab("/tmp/chart_bars.png");

  EXPECT_EQ(image.pixel(1, 1), kBackground.rgb());
  // Each bar ends in its own colour; their rows come in the order added, first at the top.
  int previousTop = -1;
  // These five are all above 3 GiB, long enough for their colour to be found.
  for (int i : {0, 1, 3, 6, 8}) {
    const Region r = Find(image, Rgb(TChart::DefaultColor(i)), 12);
    ASSERT_GT(r.count, 5) << i;
    EXPECT_GT(r.top, previousTop) << "bar " << i << " below the one before";
    // Holds the bottom row despite its name, so the next bar must start below this one entirely.
    // After the loop it is the bottom of bar 8.
    previousTop = r.bottom;
  }
  // The longest bar (Gry) reaches furthest right.
  const Region longest = Find(image, Rgb(TChart::DefaultColor(8)), 12);
  const Region second = Find(image, Rgb(TChart::DefaultColor(3)), 12);
  // 14.9 GiB against 22.1 GiB: the second bar should end at about two thirds of the longest.
  EXPECT_GT(longest.right, second.right);
  // Axis labels: black text below the lowest bar.
  const Region text = Find(image, QColor(0, 0, 0), 40, previousTop + 12);
  EXPECT_GT(text.count, 100);
}

TEST(ChartBars, FirstBarIsDrawnAboveTheSecond) {
  ChartWindow window(528, 170);
  THorizBarSeries* bars = SetUpBars(window.Chart());
  // Equal values, so the two bars differ only in row and colour.
  bars->Add(100, "a", clRed);
  bars->Add(100, "b", 0x0000FF00);  // pure green
  const QImage image = window.Grab("/tmp/chart_bars_two.png");
  const Region red = Find(image, QColor(255, 0, 0), 10);
  const Region green = Find(image, QColor(0, 255, 0), 10);
  ASSERT_GT(red.count, 100);
  ASSERT_GT(green.count, 100);
  EXPECT_LT(red.bottom, green.top);
}

TEST(ChartBars, PointsWithoutAColourTakeTheDefaultSequence) {
  ChartWindow window(100, 100);
  THorizBarSeries* bars = SetUpBars(window.Chart());
  // Indices 0 to 16 take default colours, two more than the sequence holds; the yellow point after
  // them gets index 17.
  for (int i = 0; i < 17; ++i) bars->Add(i, "", clDefault);
  bars->Add(1, "", clYellow);
  std::vector<TColor> seen;
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(bars->ValueColor(i), TChart::DefaultColor(i));
    for (TColor c : seen) EXPECT_NE(c, bars->ValueColor(i)) << "colours repeat only after 15";
    seen.push_back(bars->ValueColor(i));
  }
  // The sequence has 15 colours, so index 15 starts again at 0.
  EXPECT_EQ(bars->ValueColor(15), TChart::DefaultColor(0));
  EXPECT_EQ(bars->ValueColor(17), clYellow);
  bars->SetColorEachPoint(false);
  bars->SetSeriesColor(clRed);
  EXPECT_EQ(bars->ValueColor(3), clRed);
  // A colour given to a point wins over the series colour, which replaces only the defaults.
  EXPECT_EQ(bars->ValueColor(17), clYellow);
  // For horizontal bars X carries the value and Y the index. Both are 5 here because point i was
  // added with value i.
  EXPECT_DOUBLE_EQ(bars->XValue(5), 5);
  EXPECT_EQ(bars->Point(5).Y, 5) << "a bar's position is its index";
}

// The middle of the rows where a colour shows, and a column inside that bar.
QPoint InsideBar(const QImage& image, const QColor& color) {
  // The box covers only the part in the bar's own colour, so its middle lies inside the bar. The
  // colour has to be present: an empty Region would give the point (536870911, -1).
  const Region r = Find(image, color, 12);
  return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST(ChartBars, MouseOverABarNamesItAndTheGapNamesNone) {
  ChartWindow window(528, 170);
  THorizBarSeries* bars = SetUpBars(window.Chart());
  for (const Subdir& d : kTwelve) bars->Add(d.bytes, d.name, clDefault);
  std::vector<QPoint> moves;
  window.Chart()->OnMouseMove = [&](TObject* sender, TShiftState, int x, int y) {
    // The handler receives a TObject pointer, so the chart is cast to the same base before the
    // addresses are compared.
    EXPECT_EQ(sender, static_cast<TObject*>(window.Chart()));
    moves.emplace_back(x, y);
  };
  window.Show();
  const QImage image = window.Grab("/tmp/chart_bars_mouse.png");

  for (int i : {0, 3, 8, 11}) {
    const QPoint p = InsideBar(image, Rgb(TChart::DefaultColor(i)));
    QTest::mouseMove(window.Chart(), p);
    // Stops here if no event came, because back() on an empty vector is undefined.
    ASSERT_FALSE(moves.empty()) << "OnMouseMove fires";
    EXPECT_EQ(moves.back(), p);
    // GetCursorValueIndex answers for the last mouse position, while Clicked answers for the
    // coordinates it is given; on the same point they must agree.
    EXPECT_EQ(bars->GetCursorValueIndex(), i) << "bar " << i;
    EXPECT_EQ(bars->Clicked(p.x(), p.y()), i);
  }
  // Between bar 0 and bar 1: the first row of the chart's colour below bar 0.
  const QPoint firstBar = InsideBar(image, Rgb(TChart::DefaultColor(0)));
  QPoint gap = firstBar;
  while (image.pixel(gap) != kBackground.rgb()) gap.ry()++;
  // The walk down from bar 0 stopped at the first background row; this makes sure it did so before
  // reaching bar 1.
  ASSERT_LT(gap.y(), InsideBar(image, Rgb(TChart::DefaultColor(1))).y());
  QTest::mouseMove(window.Chart(), gap);
  EXPECT_EQ(moves.back(), gap);
  EXPECT_EQ(bars->GetCursorValueIndex(), -1);
  // Right of the short bar "tmp".
  const QPoint pastTmp(400,
                       (firstBar.y() + 2 * InsideBar(image, Rgb(TChart::DefaultColor(3))).y()) / 3);
  // Bars are evenly spaced, so bar 2 lies two thirds of the way from bar 0 to bar 3: middles at
  // rows 10 and 40 give (10 + 80) / 3 = 30.
  EXPECT_EQ(image.pixel(pastTmp), kBackground.rgb());
  EXPECT_EQ(bars->Clicked(pastTmp.x(), pastTmp.y()), -1);
  // The empty subdirectory's bar is a sliver at the axis' zero, still under the mouse.
  const int pustyY = (InsideBar(image, Rgb(TChart::DefaultColor(4))).y() +
                      InsideBar(image, Rgb(TChart::DefaultColor(6))).y()) /
                     2;
  // The zero line: where bar 0 begins, going left from its middle.
  int zeroX = firstBar.x();
  while (image.pixel(zeroX - 1, firstBar.y()) != kBackground.rgb()) --zeroX;
  // Bar 5 has no length to find by colour, so its row is the average of its neighbours' middles
  // and its column comes from where bar 0 starts. It answers on the zero column and the next one,
  // but no longer three to the right.
  EXPECT_EQ(bars->Clicked(zeroX, pustyY), 5);
  EXPECT_EQ(bars->Clicked(zeroX + 1, pustyY), 5);
  EXPECT_EQ(bars->Clicked(zeroX + 3, pustyY), -1);

  bars->Clear();
  // The image still shows the old bars and only supplies a spot where one used to be.
  QTest::mouseMove(window.Chart(), InsideBar(image, Rgb(TChart::DefaultColor(0))));
  EXPECT_EQ(bars->GetCursorValueIndex(), -1) << "no bars";
}

TEST(ChartBars, LabelsAndValuesOfPointsReadBack) {
  ChartWindow window(528, 170);
  THorizBarSeries* bars = SetUpBars(window.Chart());
  // Add returns the new point's index, counted from 0.
  EXPECT_EQ(bars->Add(1536, "Łódź", clDefault), 0);
  EXPECT_EQ(bars->Add(0, "", clDefault), 1);
  EXPECT_EQ(bars->Count(), 2);
  EXPECT_EQ(bars->Labels(0), "Łódź");
  EXPECT_DOUBLE_EQ(bars->XValue(0), 1536);
  EXPECT_EQ(bars->Labels(1), "");
  bars->Clear();
  EXPECT_EQ(bars->Count(), 0);
  // An empty series answers -1 as well, never a stale index.
  EXPECT_EQ(bars->Clicked(10, 10), -1);
}

// Where each point of a chart's first series lies, and which point lies under a row of pixels
// across the chart's middle column: what the hit tests of a mouse and a screen reader answer.
struct HitAnswers {
  std::vector<TRect> bounds;
  std::vector<int> column;
  // Compares both vectors by length and content, so a point more or less already makes two answers
  // differ.
  bool operator==(const HitAnswers&) const = default;
  // GoogleTest finds this by argument-dependent lookup and uses it to print both sides of a failed
  // comparison.
  friend void PrintTo(const HitAnswers& a, std::ostream* out) {
    for (const TRect& r : a.bounds)
      *out << "[" << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height() << "]";
    *out << " column:";
    for (int i : a.column) *out << " " << i;
  }
};

HitAnswers AskHitTests(TChart* chart) {
  HitAnswers answers;
  const TChartSeries* series = chart->Series(0);
  for (int i = 0; i < series->Count(); ++i) answers.bounds.push_back(chart->PointBounds(series, i));
  for (int y = 0; y < chart->height(); y += 3) {
    // The column follows the chart's current width: after a resize from 528 to 300 it is 150, not
    // 264, and a height of 120 gives 40 answers where 170 gave 57.
    answers.column.push_back(chart->PointAt(series, chart->width() / 2, y));
  }
  return answers;
}

// A change made between paints reaches the next hit test, before any paint: the chart answers as
// one that was built with the change and never painted.
TEST(ChartHitTests, FollowEveryChangeMadeSinceTheLastPaint) {
  using Change = void (*)(TChart*, TChartSeries*);
  const struct {
    const char* what;
    // Selects the chart that is built, and with it the type the change may cast to: a cast to
    // THorizBarSeries is valid only where this is false.
    bool pie;
    Change change;
  } cases[] = {
      {"a bar more", false,
       [](TChart*, TChartSeries* s) { static_cast<THorizBarSeries*>(s)->Add(9 * kGiB, "nowy"); }},
      {"fewer bars", false,
       [](TChart*, TChartSeries* s) {
         s->Clear();
         static_cast<THorizBarSeries*>(s)->Add(kGiB, "jeden");
       }},
      {"a series setting", false,
       [](TChart*, TChartSeries* s) { static_cast<THorizBarSeries*>(s)->SetBarWidthPercent(30); }},
      {"an axis setting", false, [](TChart* c, TChartSeries*) { c->LeftAxis().Visible = true; }},
      {"a margin", false, [](TChart* c, TChartSeries*) { c->SetMarginTop(30); }},
      {"the size", false, [](TChart* c, TChartSeries*) { c->resize(300, 120); }},
      {"the legend", true, [](TChart* c, TChartSeries*) { c->Legend().Visible = false; }},
      {"the pie's rotation", true,
       [](TChart*, TChartSeries* s) { static_cast<TPieSeries*>(s)->SetRotationAngle(90); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Used for both windows, so they start from identical settings and points.
    const auto build = [&](ChartWindow& window) {
      if (c.pie) {
        TPieSeries* pie = SetUpPie(window.Chart());
        pie->AddPie(0.3 * kGiB, "Rozmiar Katalogu");
        pie->AddPie(0.7 * kGiB, "Reszta Dysku");
      } else {
        THorizBarSeries* bars = SetUpBars(window.Chart());
        for (const Subdir& d : kTwelve) bars->Add(d.bytes, d.name, clDefault);
      }
    };
    ChartWindow painted(c.pie ? 238 : 528, c.pie ? 210 : 170);
    build(painted);
    painted.Show();
    // Painting first gives the chart a finished layout that the change must then invalidate.
    painted.Grab("/tmp/chart_hit_before.png");
    const HitAnswers before = AskHitTests(painted.Chart());
    c.change(painted.Chart(), painted.Chart()->Series(0));
    // No events are processed between the change and this question, so a repaint can't have
    // refreshed the layout.
    const HitAnswers after = AskHitTests(painted.Chart());

    ChartWindow fresh(c.pie ? 238 : 528, c.pie ? 210 : 170);
    build(fresh);
    c.change(fresh.Chart(), fresh.Chart()->Series(0));
    // Guards the next check: a change that moved nothing would let outdated answers pass as right.
    EXPECT_NE(after, before) << "the change moves what the hit tests find";
    EXPECT_EQ(after, AskHitTests(fresh.Chart()));
    // And the next paint agrees with them.
    EXPECT_EQ(painted.Grab("/tmp/chart_hit_after.png"), fresh.Grab("/tmp/chart_hit_fresh.png"));
  }
}

TEST(ChartBars, EmptyChartShowsTheOutlinedWallAndNoValueLabels) {
  ChartWindow window(528, 170);
  SetUpBars(window.Chart());
  const QImage image = window.Grab("/tmp/chart_bars_empty.png");
  const Region black = Find(image, QColor(0, 0, 0), 0);
  // 1000 pixels, the outline of a 400 by 100 rectangle, which is smaller than the plot expected in
  // a 528 by 170 window.
  ASSERT_GT(black.count, 2 * 400 + 2 * 100) << "the wall's outline";
  // Nothing below the wall, and inside it the chart's own colour.
  EXPECT_EQ(Find(image, QColor(0, 0, 0), 60, black.bottom + 1).count, 0);
  // Five pixels in from the corner is clear of the outline, so a filled wall would show here.
  EXPECT_EQ(image.pixel(black.left + 5, black.top + 5), kBackground.rgb());
  EXPECT_GT(black.bottom, 170 * 0.8) << "the plot takes the height when there is no axis";
}

}  // namespace
