// The chart's number texts (legend values, axis labels, what screen readers read) are written
// with the platform's locale, the same one the program's header texts take their decimal
// separator from, so under any locale (and a test's override) the two agree.
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <memory>
#include <string>

#include "chart/Chart.h"
#include "chart/ChartLayout.h"
#include "chart/ValueFormat.h"
#include "platform/Locale.h"

namespace {

constexpr const char* kBytes = "#,##0.### b";

class ChartNumbers : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetLocaleOverride(""); }
};

TEST_F(ChartNumbers, LegendAndAxisLabelsFollowThePlatformsLocale) {
  const struct {
    const char* locale;
    platform::NumberSymbols symbols;  // written out here, not asked of the locale
    const char* bigValue;
  } cases[] = {
      {"pl_PL", {",", "\u00A0", "-"}, "1\u00A0234\u00A0567,5 b"},
      {"en_US", {".", ",", "-"}, "1,234,567.5 b"},
      {"de_DE", {",", ".", "-"}, "1.234.567,5 b"},
  };
  for (const auto& c : cases) {
    platform::SetLocaleOverride(c.locale);
    ASSERT_EQ(platform::DecimalSeparatorText(), c.symbols.Decimal) << "the header's separator";

    ChartSettings settings;  // the legend shows values; both axes show
    settings.BottomAxis.AxisValuesFormat = kBytes;
    SeriesList series;
    auto bars = std::make_unique<THorizBarSeries>();
    bars->SetValueFormat(kBytes);
    bars->Add(1234567.5, "duży");
    bars->Add(0.75, "mały");
    series.push_back(std::move(bars));
    const ChartLayout layout = LayOutChart(settings, series, 528, 342);

    ASSERT_TRUE(layout.LegendShown) << c.locale;
    ASSERT_EQ(layout.LegendLines.size(), 2u);
    EXPECT_EQ(layout.LegendLines[0].Value, QString::fromUtf8(c.bigValue)) << c.locale;
    EXPECT_EQ(layout.LegendLines[1].Value, QString::fromUtf8("0" + c.symbols.Decimal + "75 b"));
    EXPECT_EQ(series[0]->ValueText(0), c.bigValue) << "what a screen reader reads";

    ASSERT_TRUE(layout.BottomAxisShown);
    ASSERT_GE(layout.BottomLabels.size(), 2u);
    bool grouped = false;
    for (const AxisLabel& label : layout.BottomLabels) {
      EXPECT_EQ(label.Text.toStdString(), FormatFloatPattern(label.At, kBytes, c.symbols))
          << c.locale << " " << label.At;
      grouped = grouped || std::abs(label.At) >= 1000;
    }
    EXPECT_TRUE(grouped) << "a label large enough to show the group separator";
  }
}

}  // namespace
