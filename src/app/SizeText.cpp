#include "app/SizeText.h"

#include <cstdio>

std::string SizeText(std::int64_t bytes, const std::string& decimalSeparator) {
  // The count passes through a double, as the display always did: beyond 2^53 the lowest bits go.
  const double value = static_cast<double>(bytes);
  if (value < 0) return {};

  static constexpr struct {
    double threshold;
    int shift;
    const char* unit;
  } kUnits[] = {{1073741824.0, 30, " GB"}, {1048576.0, 20, " MB"}, {1024.0, 10, " KB"}, {0, 0, " B"}};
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
  const auto whole = static_cast<unsigned __int128>(value);
  unsigned __int128 hundredths = whole * 100;
  if (shift > 0) {
    hundredths = (hundredths + (static_cast<unsigned __int128>(1) << (shift - 1))) >> shift;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(hundredths / 100));
  char decimals[4];
  std::snprintf(decimals, sizeof decimals, "%02u", static_cast<unsigned>(hundredths % 100));
  return std::string(text) + decimalSeparator + decimals + unit;
}

std::string CountText(std::int32_t count) { return std::to_string(count); }
