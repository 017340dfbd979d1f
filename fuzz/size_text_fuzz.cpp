// The number texts of the size report on any number: each reads back as the value it was made
// from, within the rounding it promises, in its documented shape, under either decimal separator.
// The input is text: numbers (as strtod reads them: "1536", "-0", "1e-4940", "0x1p63", "nan")
// separated by blanks or lines, each tried as a byte count, a share, a general value, a count and
// a chart value.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "app/SizeText.h"

namespace {

using u128 = unsigned __int128;

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// `text` with `separator` (which must be there) as '.'.
std::string WithPoint(std::string text, const std::string& separator) {
  const auto at = text.find(separator);
  FUZZ_CHECK(at != std::string::npos, "no separator in " + text);
  return text.replace(at, separator.size(), ".");
}

void CheckSize(std::int64_t bytes, const std::string& separator) {
  const std::string text = SizeText(bytes, separator);
  if (bytes < 0) {
    FUZZ_CHECK(text.empty(), text);
    return;
  }
  // The count passes through a double on its way: the value shown is that double's.
  const auto whole = static_cast<std::uint64_t>(static_cast<double>(bytes));
  const int shift = whole >= (1u << 30) ? 30 : whole >= (1u << 20) ? 20 : whole >= 1024 ? 10 : 0;
  const char* unit = shift == 30 ? " GB" : shift == 20 ? " MB" : shift == 10 ? " KB" : " B";
  const std::size_t unitSize = std::string(unit).size();
  FUZZ_CHECK(text.size() > unitSize + separator.size() + 2, text);
  const std::size_t number = text.size() - unitSize;
  FUZZ_CHECK(text.substr(number) == unit, text);
  const std::string units = text.substr(0, number - separator.size() - 2);
  const std::string hundredths = text.substr(number - 2, 2);
  FUZZ_CHECK(AllDigits(units) && (units == "0" || units[0] != '0'), text);
  FUZZ_CHECK(AllDigits(hundredths) && text.substr(units.size(), separator.size()) == separator,
             text);
  // |shown * 2^shift - whole| at most half a hundredth of the unit, an exact half rounded up.
  const u128 shown = static_cast<u128>(std::stoull(units)) * 100 + std::stoul(hundredths);
  const u128 scaledShown = shown << shift, scaledWhole = static_cast<u128>(whole) * 100;
  const u128 half = shift == 0 ? 0 : u128{1} << (shift - 1);
  FUZZ_CHECK(scaledShown <= scaledWhole + half, "rounded too far up: " + text);
  FUZZ_CHECK(scaledShown + half > scaledWhole || (shift == 0 && scaledShown == scaledWhole),
             "rounded down from a half or more: " + text);
}

// What long double's own precision adds to a share's rounding: the share as read from its text,
// its scaling to the digits kept and the text read back each err by up to an ulp of the value,
// so a share within a few ulps of a half may round either way.
long double PrecisionSlack(long double magnitude) {
  return 4 * LDBL_EPSILON * magnitude;
}

// The error allowed in a share written in the fixed form: at most two decimals and four
// significant digits.
long double FixedTolerance(long double magnitude) {
  const int exponent = magnitude > 0 ? static_cast<int>(std::floor(std::log10(magnitude))) : 0;
  return 0.5L * std::pow(10.0L, std::max(exponent, 1) - 3) * (1 + 1e-15L) +
         PrecisionSlack(magnitude);
}

void CheckShare(long double percent, const std::string& separator) {
  const std::string text = ShareText(percent, separator);
  if (!std::isfinite(percent)) {
    FUZZ_CHECK(text.empty(), text);
    return;
  }
  const std::string plain = WithPoint(text, separator);
  const std::size_t start = plain[0] == '-' ? 1 : 0;
  const std::size_t e = plain.find('E');
  const long double back = std::strtold(plain.c_str(), nullptr);
  const long double error = std::fabs(back - percent);
  if (e == std::string::npos) {
    const std::size_t point = plain.find('.');
    FUZZ_CHECK(AllDigits(plain.substr(start, point - start)) && point + 3 == plain.size() &&
                   AllDigits(plain.substr(point + 1)),
               text);
    FUZZ_CHECK(std::fabs(back) < 10000, "fixed form from 10000 on: " + text);
    FUZZ_CHECK(error <= FixedTolerance(std::fabs(percent)), text);
    return;
  }
  // d.dddEnn: four significant digits of a share of at least 10000.
  FUZZ_CHECK(e == start + 5 && plain[start + 1] == '.' && plain[start] >= '1' &&
                 AllDigits(plain.substr(start, 1) + plain.substr(start + 2, 3)),
             text);
  const std::string exponent = plain.substr(e + 1);
  FUZZ_CHECK(AllDigits(exponent) && exponent.size() >= 2 && std::stoi(exponent) >= 4, text);
  FUZZ_CHECK(error <= 0.5L * std::pow(10.0L, std::stoi(exponent) - 3) * (1 + 1e-15L) +
                          PrecisionSlack(std::fabs(percent)),
             text);
}

void CheckGeneral(double value, const std::string& separator) {
  const std::string text = GeneralText(value, separator);
  if (!std::isfinite(value)) return;
  const std::string plain = text.find(separator) == std::string::npos || separator == "."
                                ? text
                                : WithPoint(text, separator);
  FUZZ_CHECK(plain.find('+') == std::string::npos, text);
  const std::size_t e = plain.find('E');
  if (e != std::string::npos) {
    const std::size_t digits = plain[e + 1] == '-' ? e + 2 : e + 1;
    FUZZ_CHECK(AllDigits(plain.substr(digits)) && plain[digits] != '0', text);
  }
  // Fifteen significant digits (read as a long double: those of the largest doubles are beyond
  // them), and a double read back from them writes the same text again.
  const long double wide = std::strtold(plain.c_str(), nullptr);
  FUZZ_CHECK(std::fabs(wide - value) <= std::fabs(value) * 5.1e-15L, text);
  const double back = std::strtod(plain.c_str(), nullptr);
  if (std::isfinite(back)) FUZZ_CHECK(GeneralText(back, separator) == text, text);
}

void CheckBytesOf(double value) {
  const std::int64_t bytes = BytesOf(value);
  if (std::isnan(value)) {
    FUZZ_CHECK(bytes == 0, "NaN");
  } else if (value >= 0x1p63) {
    FUZZ_CHECK(bytes == INT64_MAX, GeneralText(value, "."));
  } else if (value < -0x1p63) {
    FUZZ_CHECK(bytes == INT64_MIN, GeneralText(value, "."));
  } else {
    FUZZ_CHECK(static_cast<long double>(bytes) == std::trunc(static_cast<long double>(value)),
               GeneralText(value, "."));
  }
}

void CheckNumber(const std::string& token) {
  const long double wide = std::strtold(token.c_str(), nullptr);
  const double value = std::strtod(token.c_str(), nullptr);
  // Counts beyond the 64-bit range keep to its limits, as strtoll gives them.
  const std::int64_t bytes = std::strtoll(token.c_str(), nullptr, 0);
  const auto count = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes));
  FUZZ_CHECK(std::stoll(CountText(count)) == count, token);
  CheckBytesOf(value);
  for (const std::string separator : {".", ","}) {
    CheckSize(bytes, separator);
    CheckShare(wide, separator);
    CheckGeneral(value, separator);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string token;
  for (std::size_t i = 0; i <= size; ++i) {
    const char c = i < size ? static_cast<char>(data[i]) : ' ';
    if (c == ' ' || c == '\n' || c == '\t') {
      if (!token.empty()) CheckNumber(token);
      token.clear();
    } else {
      token += c;
    }
  }
  return 0;
}
