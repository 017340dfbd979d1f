#include "app/SizeText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string SizeText(std::int64_t bytes, const std::string& decimalSeparator) {
  // The count passes through a double, as the display always did: beyond 2^53 the lowest bits go.
  const double value = static_cast<double>(bytes);
  if (value < 0) return {};

  // Ordered from the largest unit down, since the loop takes the first threshold the value
  // reaches; the 0 entry catches what is left. Each nonzero threshold must equal 2^shift.
  static constexpr struct {
    double threshold;
    int shift;
    const char* unit;
  } kUnits[] = {
      {1073741824.0, 30, " GB"}, {1048576.0, 20, " MB"}, {1024.0, 10, " KB"}, {0, 0, " B"}};
  int shift = 0;
  const char* unit = " B";
  for (const auto& u : kUnits) {
    if (value >= u.threshold) {
      shift = u.shift;
      unit = u.unit;
      break;
    }
  }

  // value / 2^shift is a dyadic rational, so hundredths can be rounded exactly in integers.
  const auto whole = static_cast<std::uint64_t>(value);
  const std::uint64_t units = whole >> shift;
  const std::uint64_t remainder = whole - (units << shift);
  std::uint64_t hundredths = units * 100;
  // Adding half of 2^shift makes the shift round: 1536 bytes leave remainder 512, (51200 + 512) >>
  // 10 is 50, so 150 hundredths. 1048575 bytes carry to "1024.00 KB", as the unit is already
  // fixed.
  if (shift > 0) hundredths += (remainder * 100 + (std::uint64_t{1} << (shift - 1))) >> shift;
  char text[64];
  std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(hundredths / 100));
  char decimals[4];
  std::snprintf(decimals, sizeof decimals, "%02u", static_cast<unsigned>(hundredths % 100));
  return std::string(text) + decimalSeparator + decimals + unit;
}

std::string CountText(std::int32_t count) {
  return std::to_string(count);
}

namespace {

std::string WithSeparator(std::string text, const std::string& decimalSeparator) {
  const auto point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, decimalSeparator);
  return text;
}

}  // namespace

std::string ShareText(long double percent, const std::string& decimalSeparator) {
  if (!std::isfinite(percent)) return {};
  const long double magnitude = std::fabs(percent);
  // The four significant digits first: a share that reaches 10000 only through this rounding
  // (9999.5) is written in the scientific form too.
  int exponent = magnitude > 0 ? static_cast<int>(std::floor(std::log10(magnitude))) : 0;
  long long digits = 0;
  // Only a share from 1000 on can reach that form; below, the scaling to four digits would
  // overflow for the smallest values (10^4935 is beyond long double).
  if (exponent >= 3) {
    digits = static_cast<long long>(std::round(magnitude * std::pow(10.0L, 3 - exponent)));
    if (digits >= 10000) {
      digits /= 10;
      ++exponent;
    }
  }
  char text[64];
  if (exponent >= 4) {
    std::snprintf(text, sizeof text, "%s%lld.%03lldE%02d", percent < 0 ? "-" : "", digits / 1000,
                  digits % 1000, exponent);
    return WithSeparator(text, decimalSeparator);
  }
  // At most two decimals, whichever of the two limits keeps fewer digits.
  const int decimals = std::clamp(3 - exponent, 0, 2);
  const long double scale = std::pow(10.0L, decimals);
  const long double rounded = std::round(percent * scale) / scale;  // halves away from zero
  std::snprintf(text, sizeof text, "%.2Lf", rounded);
  return WithSeparator(text, decimalSeparator);
}

std::int64_t BytesOf(double value) {
  if (std::isnan(value)) return 0;
  // The bound is 2^63, one past INT64_MAX; casting a double outside the range is undefined, so the
  // limits are tested first.
  if (value >= 9.2233720368547758e18) return INT64_MAX;
  if (value <= -9.2233720368547758e18) return INT64_MIN;
  return static_cast<std::int64_t>(value);
}

std::string GeneralText(double value, const std::string& decimalSeparator) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15G", value);
  // C writes the exponent with a sign and at least two digits ("1E+15", "1E-05"); the general
  // format writes "1E15" and "1E-5".
  std::string general = text;
  if (const auto e = general.find('E'); e != std::string::npos) {
    std::size_t digits = e + 1;
    if (general[digits] == '+') {
      general.erase(digits, 1);
    } else if (general[digits] == '-') {
      ++digits;
    }
    while (digits + 1 < general.size() && general[digits] == '0') general.erase(digits, 1);
  }
  return WithSeparator(general, decimalSeparator);
}
