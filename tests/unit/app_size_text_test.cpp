#include "app/SizeText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct SizeCase {
  std::int64_t bytes;
  const char* point;
};

TEST(SizeText, MatchesEveryDocumentedExampleUnderPointAndComma) {
  const SizeCase cases[] = {
      {0, "0.00 B"},
      {512, "512.00 B"},
      {1023, "1023.00 B"},
      {1024, "1.00 KB"},
      {1152, "1.13 KB"},  // exact half rounds away from zero, not to even
      {1536, "1.50 KB"},
      {1048575, "1024.00 KB"},  // unit chosen before rounding
      {1048576, "1.00 MB"},
      {1073741823, "1024.00 MB"},
      {1073741824, "1.00 GB"},
      {5368709120LL, "5.00 GB"},
      {5LL << 40, "5120.00 GB"},  // no unit above GB, no grouping
      {(1LL << 40), "1024.00 GB"},
      {1024 + 5, "1.00 KB"},   // 1.0048828125
      {1024 + 10, "1.01 KB"},  // 1.009765625
      {3 * 1024 + 512 + 5, "3.50 KB"},
      {1048576 + 5243, "1.01 MB"},  // 1.0050001144...
      {1048576 + 5242, "1.00 MB"},  // 1.0049991607...
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SizeText(c.bytes, "."), c.point) << c.bytes;
    std::string comma = c.point;
    comma[comma.find('.')] = ',';
    EXPECT_EQ(SizeText(c.bytes, ","), comma) << c.bytes;
  }
}

TEST(SizeText, HalfHundredthOfEveryUnitRoundsUp) {
  // x.xx5 exactly in each unit: 0.005 * 2^k is an integer only from KB on (2^10 * 0.005 = 5.12),
  // so use 1/8 steps, which are exact: 1.125, 2.625, 1023.875 -> round to .13, .63, .88.
  EXPECT_EQ(SizeText(1024 + 128, "."), "1.13 KB");
  EXPECT_EQ(SizeText(2 * 1048576 + 5 * 131072, "."), "2.63 MB");
  EXPECT_EQ(SizeText(1023LL * 1073741824 + 7LL * 134217728, "."), "1023.88 GB");
}

TEST(SizeText, NegativeCountsGiveEmptyText) {
  EXPECT_EQ(SizeText(-1, "."), "");
  EXPECT_EQ(SizeText(std::numeric_limits<std::int64_t>::min(), "."), "");
}

TEST(SizeText, LargestCountDoesNotOverflow) {
  // 2^63 - 1 becomes 2^63 as a double: 8589934592 GB.
  EXPECT_EQ(SizeText(std::numeric_limits<std::int64_t>::max(), "."), "8589934592.00 GB");
}

TEST(CountText, PlainDecimalDigits) {
  EXPECT_EQ(CountText(0), "0");
  EXPECT_EQ(CountText(7), "7");
  EXPECT_EQ(CountText(123456), "123456");
  EXPECT_EQ(CountText(-42), "-42");
}

}  // namespace

namespace {

TEST(ShareText, RoundsToFourSignificantDigitsAndTwoDecimals) {
  const struct {
    long double percent;
    const char* text;
  } cases[] = {
      {12.3456L, "12.35"},  {0.004L, "0.00"},       {0.005L, "0.01"},       {99.996L, "100.00"},
      {123.456L, "123.50"}, {1234.56L, "1235.00"},  {12.5L, "12.50"},       {0.0L, "0.00"},
      {100.0L, "100.00"},   {12345.6L, "1.235E04"}, {99999.9L, "1.000E05"}, {-12.3456L, "-12.35"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShareText(c.percent, "."), c.text) << static_cast<double>(c.percent);
  }
  EXPECT_EQ(ShareText(12.5L, ","), "12,50");
  EXPECT_EQ(ShareText(12345.6L, ","), "1,235E04");
}

// The rounding to four significant digits comes first: a share that reaches 10000 only through
// it takes the scientific form as well.
TEST(ShareText, ChoosesTheFormAfterRoundingToFourSignificantDigits) {
  const struct {
    long double percent;
    const char* text;
  } cases[] = {
      {9999.49L, "9999.00"},  {9999.5L, "1.000E04"},   {9999.75L, "1.000E04"},
      {9999.99L, "1.000E04"}, {-9999.5L, "-1.000E04"}, {10000.0L, "1.000E04"},
      {99994.9L, "9.999E04"}, {99995.0L, "1.000E05"},  {999.96L, "1000.00"},
      {99.9951L, "100.00"},   {9.99951L, "10.00"},     {1.5e30L, "1.500E30"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShareText(c.percent, "."), c.text) << static_cast<double>(c.percent);
  }
  EXPECT_EQ(ShareText(9999.5L, ","), "1,000E04");
}

TEST(ShareText, UndefinedShareGivesEmptyText) {
  EXPECT_EQ(ShareText(std::numeric_limits<long double>::infinity(), "."), "");
  EXPECT_EQ(ShareText(std::numeric_limits<long double>::quiet_NaN(), "."), "");
}

// Down to the smallest long double a share rounds to zero (without scaling it beyond the range of
// long double on the way), and up to the largest it takes the scientific form.
TEST(ShareText, ExtremeSharesKeepToTheirForms) {
  EXPECT_EQ(ShareText(std::numeric_limits<long double>::denorm_min(), "."), "0.00");
  EXPECT_EQ(ShareText(std::numeric_limits<long double>::min(), "."), "0.00");
  EXPECT_EQ(ShareText(3.4e-4930L, ","), "0,00");
  EXPECT_EQ(ShareText(std::numeric_limits<long double>::max(), "."), "1.190E4932");
}

TEST(GeneralText, WholeNumbersShowPlainDigitsUpTo15) {
  EXPECT_EQ(GeneralText(1536, "."), "1536");
  EXPECT_EQ(GeneralText(0, "."), "0");
  EXPECT_EQ(GeneralText(999999999999999.0, "."), "999999999999999");
  EXPECT_EQ(GeneralText(1.5, ","), "1,5");
}

// The exponent form of the general format: "E", a minus sign only for a negative exponent, and
// no leading zeros.
TEST(GeneralText, ExponentFormHasNoPlusSignAndNoLeadingZeros) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1e15, "1E15"},
      {1234567890123456.0, "1.23456789012346E15"},
      {999999999999999.9, "1E15"},  // 15 digits round up to the next power of ten
      {9.2233720368547758e18, "9.22337203685478E18"},
      {1e100, "1E100"},
      {-2.5e20, "-2.5E20"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {1.25e-10, "1.25E-10"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GeneralText(c.value, "."), c.text) << c.value;
  }
  EXPECT_EQ(GeneralText(1.5e20, ","), "1,5E20");
}

}  // namespace
