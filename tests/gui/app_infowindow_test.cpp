// The bar info window: shown beside the cursor over a bar of the subdirectory chart, with the
// bar's name and size, hidden off the bars and by a click on its panel.
#include <QCursor>
#include <QScreen>

#include <map>

#include "app/trelkin__.h"
#include "gui/app_panes_support.h"

namespace apptest {
namespace {

const std::string kLongName = "a subdirectory with a rather long name that widens the window";

class InfoWindowTest : public PanesTest {
 protected:
  // Bars for "a" (1536 bytes), the long name (10 bytes) and "empty" (0 bytes).
  void StartWithBars() {
    const std::string dir = tree.Dir("drive/start");
    tree.File("drive/start/target/a/f", 1536);
    tree.File("drive/start/target/" + kLongName + "/f", 10);
    tree.Dir("drive/start/target/empty");
    Start(dir);
    Form1->ListBox1->SetItemIndex(1);
    ShowPanes(false, false, true);
    ASSERT_EQ(Form1->Series2->Count(), 3);
    ASSERT_TRUE(Form1->Chart2->isVisible());
  }
  std::map<int, QPoint> places;  // the bars stay where they are while the chart keeps its size
  static int Bar(const std::string& label) {
    for (int i = 0; i < Form1->Series2->Count(); ++i) {
      if (Form1->Series2->Labels(i) == label) return i;
    }
    return -1;
  }
  // A point of the chart over the middle of bar `index`, or over no bar for -1. The bars start
  // at the value axis' zero: found on the longest bar, then followed down the chart.
  QPoint PointOn(int index) {
    if (const auto known = places.find(index); known != places.end()) return known->second;
    TChart* chart = Form1->Chart2;
    THorizBarSeries* bars = Form1->Series2;
    int longest = 0;
    for (int i = 1; i < bars->Count(); ++i) {
      if (bars->XValue(i) > bars->XValue(longest)) longest = i;
    }
    int y = 0;
    while (y < chart->height() && bars->Clicked(chart->width() / 2, y) != longest) ++y;
    int zero = 0;
    while (zero < chart->width() && bars->Clicked(zero, y) != longest) ++zero;
    int first = -1, last = -1;
    for (y = 0; y < chart->height(); ++y) {
      if (bars->Clicked(zero, y) != index) continue;
      if (first < 0) first = y;
      last = y;
      if (index < 0) break;
    }
    if (first < 0) ADD_FAILURE() << "no place over bar " << index;
    return places[index] = {zero, (first + last) / 2};
  }
  // Moves the mouse over the chart as the user does: the cursor goes there and the chart gets
  // the move.
  static QPoint MoveTo(const QPoint& inChart) {
    const QPoint global = Form1->Chart2->mapToGlobal(inChart);
    QCursor::setPos(global);
    QTest::mouseMove(Form1->Chart2, inChart);
    QApplication::processEvents();
    return global;
  }
  static std::string SizeLine(std::int64_t bytes, const std::string& exact) {
    return Form1->FormatSize(bytes) + " (" + exact + " b)";
  }
};

TEST_F(InfoWindowTest, ABarShowsItsNameAndSizeBesideTheCursor) {
  StartWithBars();
  ASSERT_FALSE(Form3->isVisible());
  const QPoint cursor = MoveTo(PointOn(Bar("a")));
  ASSERT_EQ(QCursor::pos(), cursor);
  ASSERT_TRUE(Form3->isVisible());
  EXPECT_EQ(Form3->Label2->Caption(), "a");
  EXPECT_EQ(Form3->Label4->Caption(), SizeLine(1536, "1536"));
  EXPECT_EQ(Form3->Label4->Caption(), "1.50 KB (1536 b)");
  EXPECT_EQ(Form3->Left(), cursor.x() + 16);
  EXPECT_EQ(Form3->Top(), cursor.y() + 16);
  EXPECT_EQ(Form3->Height(), 123);
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(InfoWindowTest, EmptySubdirectoryShowsZeroBytes) {
  StartWithBars();
  MoveTo(PointOn(Bar("empty")));
  ASSERT_TRUE(Form3->isVisible());
  EXPECT_EQ(Form3->Label2->Caption(), "empty");
  EXPECT_EQ(Form3->Label4->Caption(), SizeLine(0, "0"));
  EXPECT_EQ(Form3->Label4->Caption(), "0.00 B (0 b)");
}

// From 10^15 bytes on the exact count takes the exponent form of the general format.
TEST_F(InfoWindowTest, AnExactCountOf10To15ShowsTheGeneralExponentForm) {
  StartWithBars();
  Form1->Series2->Clear();
  Form1->Series2->Add(1e15, "huge", clDefault);
  Form1->Series2->Add(1234567890123456.0, "larger", clDefault);
  QApplication::processEvents();
  MoveTo(PointOn(Bar("huge")));
  ASSERT_TRUE(Form3->isVisible());
  EXPECT_EQ(Form3->Label4->Caption(), "931322.57 GB (1E15 b)");
  MoveTo(PointOn(Bar("larger")));
  EXPECT_EQ(Form3->Label4->Caption(), SizeLine(1234567890123456, "1.23456789012346E15"));
}

TEST_F(InfoWindowTest, OffTheBarsTheWindowHidesAndTakesWidth190) {
  StartWithBars();
  MoveTo(PointOn(Bar(kLongName)));
  ASSERT_TRUE(Form3->isVisible());
  ASSERT_NE(Form3->Width(), 190);
  MoveTo(PointOn(-1));
  EXPECT_FALSE(Form3->isVisible());
  EXPECT_EQ(Form3->Width(), 190);
}

TEST_F(InfoWindowTest, BeforeAnyReportMovesOverTheChartKeepItHidden) {
  const std::string dir = tree.Dir("drive/start");
  Start(dir);
  Form1->Chart2->Show();  // shown without a report: no bars
  Form3->SetWidth(250);
  MoveTo(QPoint(50, 50));
  EXPECT_FALSE(Form3->isVisible());
  EXPECT_EQ(Form3->Width(), 190);
}

// The window's width after moves over the bars in order, each starting from what the one before
// left: the name widens it and never narrows it, the size line sets it whenever it is the wider.
TEST_F(InfoWindowTest, WidthFollowsTheNameAndTheSizeLine) {
  StartWithBars();
  const auto nameWidth = [](const std::string& name) {
    return Form3->Label2->TextWidth(name) + 48;
  };
  const auto sizeWidth = [](const std::string& line) {
    return Form3->Label4->TextWidth(line) + 48;
  };
  const int longName = nameWidth(kLongName);
  const int shortSize = sizeWidth(SizeLine(1536, "1536"));
  ASSERT_GT(longName, 190);
  ASSERT_GT(shortSize, nameWidth("a"));
  ASSERT_LT(shortSize, 190);  // the case where the size line narrows the window below 190
  ASSERT_GT(longName, sizeWidth(SizeLine(10, "10")));

  struct Step {
    const char* What;
    std::string Bar;  // empty: off the bars
    int Width;
  };
  const Step steps[] = {
      {"off the bars", "", 190},
      {"short name, wider size line: the size width", "a", shortSize},
      {"long name: widened to the name width", kLongName, longName},
      {"short name straight from a wide window: the size width, narrower", "a", shortSize},
      {"long name again", kLongName, longName},
      {"off the bars: reset", "", 190},
      {"long name from 190", kLongName, longName},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.What);
    MoveTo(PointOn(step.Bar.empty() ? -1 : Bar(step.Bar)));
    EXPECT_EQ(Form3->Width(), step.Width);
    EXPECT_EQ(Form3->isVisible(), !step.Bar.empty());
  }
}

TEST_F(InfoWindowTest, NearTheBottomOfTheWorkAreaTheWindowEndsOnIt) {
  StartWithBars();
  const int workAreaHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
  const QPoint onBar = PointOn(Bar("a"));
  // Place the main window so that the bar lies at cursor heights around the limit.
  const auto placeCursorAt = [&](int screenY) {
    const QPoint now = Form1->Chart2->mapToGlobal(onBar);
    Form1->move(Form1->x(), Form1->y() + screenY - now.y());
    QApplication::processEvents();
    return MoveTo(onBar);
  };
  struct Case {
    int CursorY;
    int Top;
  };
  const int limit = workAreaHeight - 16 - 123;  // the lowest cursor that needs no lift
  const Case cases[] = {
      {limit, limit + 16},  // a work area exactly as tall as cursor Y + 16 + 123
      {limit + 1, workAreaHeight - 123},
      {workAreaHeight - 5, workAreaHeight - 123},
      {300, 316},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CursorY);
    const QPoint cursor = placeCursorAt(c.CursorY);
    ASSERT_EQ(cursor.y(), c.CursorY);
    ASSERT_TRUE(Form3->isVisible());
    EXPECT_EQ(Form3->Top(), c.Top);
    EXPECT_EQ(Form3->Left(), cursor.x() + 16);
  }
}

TEST_F(InfoWindowTest, AClickOnThePanelHidesTheWindowAndOnALabelDoesNot) {
  StartWithBars();
  MoveTo(PointOn(Bar("a")));
  ASSERT_TRUE(Form3->isVisible());
  for (TLabel* label : {Form3->Label1, Form3->Label2, Form3->Label3, Form3->Label4}) {
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, label->height() / 2));
    QApplication::processEvents();
    EXPECT_TRUE(Form3->isVisible()) << label->Name();
  }
  QTest::mouseClick(Form3->Panel1, Qt::LeftButton, {}, QPoint(Form3->Panel1->width() - 12, 115));
  QApplication::processEvents();
  EXPECT_FALSE(Form3->isVisible());
  // It stays hidden, keeping its texts, until the mouse moves over a bar again.
  EXPECT_EQ(Form3->Label2->Caption(), "a");
  MoveTo(PointOn(Bar("empty")));
  EXPECT_TRUE(Form3->isVisible());
  EXPECT_TRUE(exceptions.empty());
}

}  // namespace
}  // namespace apptest
