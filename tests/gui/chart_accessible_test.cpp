// The charts as screen readers see them through Qt's accessibility interfaces: a chart with one
// part per slice or bar, named by the point's label and giving its value text (and a slice its
// share), placed where the point is drawn, made anew when the points change.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "chart/Chart.h"

namespace {

class ChartAccessibleTest : public ::testing::Test {
 protected:
  // The window is the chart's parent and destroys it with itself, so there is no TearDown; a test
  // may also delete the chart earlier.
  void SetUp() override {
    window.resize(420, 300);
    chart = new TChart(&window);
    chart->setGeometry(0, 0, 420, 300);
    chart->SetAccessibleName("Wykres");
  }
  // The chart takes ownership of the series. The raw pointer is taken before the move and is valid
  // only while the chart keeps the series.
  template <class Series>
  Series* Add() {
    auto series = std::make_unique<Series>();
    Series* raw = series.get();
    raw->SetValueFormat("#,##0.### b");
    chart->AddSeries(std::move(series));
    return raw;
  }
  // A failed ASSERT leaves only this function; the calling test goes on.
  void Show() {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  QAccessibleInterface* Chart() const { return QAccessible::queryAccessibleInterface(chart); }
  static std::string Text(QAccessibleInterface* part, QAccessible::Text t) {
    return part->text(t).toStdString();
  }

  QWidget window;
  TChart* chart = nullptr;
};

TEST_F(ChartAccessibleTest, APieIsAChartWithOnePartPerSliceNamedByItsLabelWithValueAndShare) {
  TPieSeries* pie = Add<TPieSeries>();
  pie->AddPie(300, "Rozmiar Katalogu ", clYellow);
  pie->AddPie(900, "Reszta Dysku ", clBlue);
  Show();

  QAccessibleInterface* iface = Chart();
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Chart);
  EXPECT_EQ(Text(iface, QAccessible::Name), "Wykres");
  ASSERT_EQ(iface->childCount(), 2);
  // The share is the value over the sum of the slices: 300 of 1200 is 25 % and 900 of 1200 is 75
  // %.
  const struct {
    const char* name;
    const char* value;
    const char* description;
  } expected[] = {{"Rozmiar Katalogu", "300 b", "300 b, 25 %"},
                  {"Reszta Dysku", "900 b", "900 b, 75 %"}};
  for (int i = 0; i < 2; ++i) {
    QAccessibleInterface* part = iface->child(i);
    ASSERT_NE(part, nullptr) << i;
    EXPECT_TRUE(part->isValid());
    EXPECT_EQ(part->role(), QAccessible::ListItem);
    EXPECT_EQ(Text(part, QAccessible::Name), expected[i].name) << "the trailing blank goes";
    EXPECT_EQ(Text(part, QAccessible::Value), expected[i].value);
    EXPECT_EQ(Text(part, QAccessible::Description), expected[i].description);
    EXPECT_EQ(part->parent(), iface);
    EXPECT_EQ(iface->indexOfChild(part), i);
    EXPECT_EQ(iface->child(i), part) << "the same part while the points stay";
  }
}

TEST_F(ChartAccessibleTest, TheProgramsHandlerGivesTheValueText) {
  TPieSeries* pie = Add<TPieSeries>();
  std::vector<int> asked;
  // The handler gets the text already formatted and may replace it, so its result wins over the
  // value format.
  pie->OnGetValueText = [&](TChartSeries* sender, int index, std::string& text) {
    EXPECT_EQ(sender, pie);
    EXPECT_EQ(text, index == 0 ? "600 b" : "0 b") << "it starts from the value format";
    asked.push_back(index);
    text = index == 0 ? "600.00 B" : "0.00 B";
  };
  pie->AddPie(600, "Rozmiar Katalogu ");
  pie->AddPie(0, "Reszta Dysku ");
  Show();

  QAccessibleInterface* iface = Chart();
  ASSERT_EQ(iface->childCount(), 2);
  EXPECT_EQ(Text(iface->child(0), QAccessible::Value), "600.00 B");
  EXPECT_EQ(Text(iface->child(0), QAccessible::Description), "600.00 B, 100 %");
  EXPECT_EQ(Text(iface->child(1), QAccessible::Description), "0.00 B, 0 %");
  // One call for the value of part 0, one for its description and one for the description of part
  // 1: the text is asked for on each query and not stored, and showing the chart asks for none.
  EXPECT_EQ(asked, (std::vector<int>{0, 0, 1}));
  EXPECT_FALSE(iface->child(0)->state().invisible);
  EXPECT_TRUE(iface->child(1)->state().invisible) << "a zero slice is not drawn";
  EXPECT_TRUE(iface->child(1)->rect().isEmpty());
}

TEST_F(ChartAccessibleTest, BarPartsLieOverTheirBarsAndAreFoundThere) {
  THorizBarSeries* bars = Add<THorizBarSeries>();
  // Inverting the axis puts the first bar at the top, which the comparison of the tops below
  // depends on.
  chart->LeftAxis().Inverted = true;
  bars->Add(100, "alfa");
  bars->Add(400, "beta");
  bars->Add(250, "gamma");
  Show();

  QAccessibleInterface* iface = Chart();
  ASSERT_EQ(iface->childCount(), 3);
  const QRect chartRect = iface->rect();
  // Accessible rectangles are in screen coordinates, so the chart's own have to be mapped before
  // comparing.
  EXPECT_EQ(chartRect, QRect(chart->mapToGlobal(QPoint(0, 0)), chart->size()));
  int previousTop = -1;
  for (int i = 0; i < 3; ++i) {
    QAccessibleInterface* part = iface->child(i);
    const QRect r = part->rect();
    ASSERT_FALSE(r.isEmpty()) << i;
    EXPECT_TRUE(chartRect.contains(r)) << i;
    EXPECT_GT(r.top(), previousTop) << "the first bar added is at the top";
    previousTop = r.top();
    // Looking up the centre of a part must lead back to that same part.
    EXPECT_EQ(iface->childAt(r.center().x(), r.center().y()), part) << i;
    // Clicked expects chart coordinates, so the screen point is mapped back first.
    const QPoint local = chart->mapFromGlobal(r.center());
    EXPECT_EQ(bars->Clicked(local.x(), local.y()), i) << "the part is where its bar is drawn";
  }
  // Width follows value: beta with 400 is wider than gamma with 250.
  EXPECT_GT(iface->child(1)->rect().width(), iface->child(2)->rect().width());
  // This point is inside the chart but over no bar, so no part is found.
  EXPECT_EQ(iface->childAt(chartRect.left() + 1, chartRect.top() + 1), nullptr);
}

TEST_F(ChartAccessibleTest, PartsAreMadeAnewWhenThePointsChange) {
  THorizBarSeries* bars = Add<THorizBarSeries>();
  bars->Add(100, "alfa");
  bars->Add(400, "beta");
  Show();
  QAccessibleInterface* iface = Chart();
  ASSERT_EQ(iface->childCount(), 2);
  // Ids are kept instead of pointers because the old parts are destroyed later; an id can still be
  // looked up then and simply gives null.
  const QAccessible::Id first = QAccessible::uniqueId(iface->child(0));
  const QAccessible::Id second = QAccessible::uniqueId(iface->child(1));

  bars->Clear();
  bars->Add(7, "nowy");
  // Until the event loop runs the old parts stay, read from the points as they are now.
  EXPECT_EQ(iface->childCount(), 1);
  // Only one point is left, so the part for index 1 has nothing to read and turns invalid, while
  // the part for index 0 shows the new point.
  EXPECT_FALSE(QAccessible::accessibleInterface(second)->isValid());
  EXPECT_EQ(Text(QAccessible::accessibleInterface(first), QAccessible::Name), "nowy");

  // The old parts are dropped in the event loop, so the checks for null hold only after this call.
  QApplication::processEvents();
  EXPECT_EQ(QAccessible::accessibleInterface(first), nullptr);
  EXPECT_EQ(QAccessible::accessibleInterface(second), nullptr);
  QAccessibleInterface* part = iface->child(0);
  ASSERT_NE(part, nullptr);
  // The new part has the same index but another id, so a client holding the old id cannot mistake
  // one for the other.
  EXPECT_NE(QAccessible::uniqueId(part), first);
  EXPECT_EQ(Text(part, QAccessible::Name), "nowy");
  EXPECT_EQ(iface->child(1), nullptr);
}

TEST_F(ChartAccessibleTest, PartsOfAChartThatIsGoneAreInvalid) {
  TPieSeries* pie = Add<TPieSeries>();
  pie->AddPie(1, "a");
  Show();
  const QAccessible::Id part = QAccessible::uniqueId(Chart()->child(0));
  // Deleting the chart also takes it out of the window's children, so the window does not delete
  // it a second time.
  delete chart;
  chart = nullptr;
  QAccessibleInterface* left = QAccessible::accessibleInterface(part);
  // Either outcome will do: the part is already unregistered, or it is still known but reports
  // itself invalid.
  EXPECT_TRUE(left == nullptr || !left->isValid());
  // Lets anything still queued run while the chart is gone.
  QApplication::processEvents();
}

}  // namespace
