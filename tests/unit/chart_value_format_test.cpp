#include "chart/ValueFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "chart/ChartValueText.h"
#include "platform/Locale.h"

namespace {

constexpr const char* kBytes = "#,##0.### b";
const platform::NumberSymbols kEnglish{".", ",", "-"};
const platform::NumberSymbols kPolish{",", "\u00A0", "-"};

TEST(ChartValueFormat, BytePatternGroupsThousandsAndKeepsAtMostThreeDecimals) {
  const struct {
    double value;
    const char* en;
    const char* pl;
  } cases[] = {
      {1234567, "1,234,567 b", "1\u00A0234\u00A0567 b"},
      {1536.5, "1,536.5 b", "1\u00A0536,5 b"},
      {0, "0 b", "0 b"},
      {1.23456, "1.235 b", "1,235 b"},
      {1.5, "1.5 b", "1,5 b"},
      {100, "100 b", "100 b"},
      {1000, "1,000 b", "1\u00A0000 b"},
      {999, "999 b", "999 b"},
      {0.25, "0.25 b", "0,25 b"},
      {2.5000001, "2.5 b", "2,5 b"},          // trailing zeros dropped after rounding
      {1.0005, "1.001 b", "1,001 b"},         // half away from zero, on the decimal form
      {1.2345, "1.235 b", "1,235 b"},         // though the double is 1.23449999...
      {0.0004, "0 b", "0 b"},                 // rounds to nothing
      {999.9996, "1,000 b", "1\u00A0000 b"},  // carry into a new group
      {999999.9995, "1,000,000 b", "1\u00A0000\u00A0000 b"},
      {-1234.5, "-1,234.5 b", "-1\u00A0234,5 b"},
      {-0.0001, "0 b", "0 b"},  // no minus on a value that rounds to zero
      {-0.0005, "-0.001 b", "-0,001 b"},
      {9007199254740992.0, "9,007,199,254,740,992 b",
       "9\u00A0007\u00A0199\u00A0254\u00A0740\u00A0992 b"},
      {9007199254740993.0, "9,007,199,254,740,992 b",
       "9\u00A0007\u00A0199\u00A0254\u00A0740\u00A0992 b"},
      {1e20, "100,000,000,000,000,000,000 b",
       "100\u00A0000\u00A0000\u00A0000\u00A0000\u00A0000\u00A0000 b"},
      {18446744073709551616.0, "18,446,744,073,709,551,616 b",
       "18\u00A0446\u00A0744\u00A0073\u00A0709\u00A0551\u00A0616 b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFloatPattern(c.value, kBytes, kEnglish), c.en) << c.value;
    EXPECT_EQ(FormatFloatPattern(c.value, kBytes, kPolish), c.pl) << c.value;
  }
}

TEST(ChartValueFormat, NotANumberAndInfinitiesHaveFixedTexts) {
  EXPECT_EQ(FormatFloatPattern(std::nan(""), kBytes, kEnglish), "NAN");
  EXPECT_EQ(FormatFloatPattern(std::numeric_limits<double>::infinity(), kBytes, kEnglish), "INF");
  EXPECT_EQ(FormatFloatPattern(-std::numeric_limits<double>::infinity(), kBytes, kEnglish), "-INF");
}

TEST(ChartValueFormat, OtherPatternsFollowTheSamePlaceholders) {
  const struct {
    double value;
    const char* pattern;
    const char* text;
  } cases[] = {
      {1.5, "0.00", "1.50"},       // '0' decimals always written
      {1234.5, "#,##0", "1,235"},  // no decimals: rounded away from zero
      {-1234.5, "#,##0", "-1,235"},
      {7, "000", "007"},                      // minimum integer digits
      {0.5, "#.##", ".5"},                    // no integer digit required
      {1234.5, "'$'#,##0.00", "$1,234.50"},   // quoted prefix
      {-5, "#,##0.00;(#,##0.00)", "(5.00)"},  // negative section, no minus
      {5, "#,##0.00;(#,##0.00)", "5.00"},
      {0, "0.0;-0.0;'nic'", "nic"},     // zero section
      {0.01, "0.0;-0.0;'nic'", "nic"},  // rounds to zero
      {1234.5, "", "1234.5"},           // no pattern: shortest exact form
      {12, "0 \"x;y\"", "12 x;y"},      // ';' inside quotes is text
      {1234567.891, "#,##0.###", "1,234,567.891"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFloatPattern(c.value, c.pattern, kEnglish), c.text) << c.pattern;
  }
}

// The chart writes its numbers with the platform's locale, which tests override.
class LocaleScope {
 public:
  explicit LocaleScope(const std::string& name) { platform::SetLocaleOverride(name); }
  ~LocaleScope() { platform::SetLocaleOverride(""); }
};

TEST(ChartValueFormat, TakesTheSeparatorsOfThePlatformsLocale) {
  {
    const LocaleScope english("en_US");
    EXPECT_EQ(FormatChartValue(1234567, kBytes), "1,234,567 b");
    EXPECT_EQ(FormatChartValue(1536.5, kBytes), "1,536.5 b");
  }
  {
    const LocaleScope polish("pl_PL");
    // Qt gives Polish a no-break space as the group separator.
    EXPECT_EQ(FormatChartValue(1234567, kBytes), "1\u00A0234\u00A0567 b");
    EXPECT_EQ(FormatChartValue(1.5, kBytes), "1,5 b");
  }
  {
    const LocaleScope german("de_DE");
    EXPECT_EQ(FormatChartValue(-1234567.25, kBytes), "-1.234.567,25 b");
  }
}

}  // namespace
