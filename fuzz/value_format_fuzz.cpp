// Chart value texts by any pattern: nothing breaks on an odd pattern, and where the pattern is a
// plain one (a literal prefix, placeholders, a literal suffix) the text has the shape the
// placeholders ask for and reads back as the value within the rounding they allow. No pattern
// at all writes a form that reads back as exactly the value.
// The input: the pattern on the first line, then numbers as strtod reads them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "chart/ValueFormat.h"
#include "platform/Locale.h"

namespace {

using platform::NumberSymbols;

// What the placeholders of a plain pattern ask for.
struct Plain {
  std::string Prefix, Suffix;
  int MinInteger = 0, MinDecimals = 0, MaxDecimals = 0;
  bool Grouped = false;
};

bool IsPlaceholder(char c) {
  return c == '0' || c == '#' || c == '.' || c == ',';
}

// False for a pattern with sections, quotes or placeholders outside one run.
bool ReadPlain(const std::string& pattern, Plain& p) {
  if (pattern.find_first_of(";'\"") != std::string::npos) return false;
  const std::size_t start = pattern.find_first_of("0#.");
  if (start == std::string::npos || pattern.find(',') < start) return false;
  std::size_t end = start;
  while (end < pattern.size() && IsPlaceholder(pattern[end])) ++end;
  p.Prefix = pattern.substr(0, start);
  p.Suffix = pattern.substr(end);
  if (p.Suffix.find_first_of("0#.,") != std::string::npos) return false;
  bool afterPoint = false;
  for (std::size_t i = start; i < end; ++i) {
    const char c = pattern[i];
    if (c == '.') {
      afterPoint = true;
    } else if (c == ',') {
      p.Grouped = p.Grouped || !afterPoint;
    } else if (afterPoint) {
      ++p.MaxDecimals;
      if (c == '0') p.MinDecimals = p.MaxDecimals;
    } else if (c == '0') {
      ++p.MinInteger;
    }
  }
  return true;
}

bool AllDigits(const std::string& text) {
  return text.find_first_not_of("0123456789") == std::string::npos;
}

// The integer digits of a number text, its group separators checked and taken out.
bool Ungrouped(const std::string& integer, const std::string& group, std::string& digits) {
  digits.clear();
  std::size_t at = 0, groups = 0;
  while (at <= integer.size()) {
    const std::size_t next = std::min(integer.find(group, at), integer.size());
    const std::size_t length = next - at;
    if (!(groups == 0 ? length >= 1 && length <= 3 : length == 3)) return integer.empty();
    digits += integer.substr(at, length);
    at = next + group.size();
    ++groups;
  }
  return AllDigits(digits);
}

// Reads `number` (no sign, no prefix or suffix) by the plain pattern; false on a wrong shape.
bool ReadNumber(const std::string& number, const Plain& p, const NumberSymbols& symbols,
                long double& value) {
  const std::size_t point = number.find(symbols.Decimal);
  const std::string fraction =
      point == std::string::npos ? "" : number.substr(point + symbols.Decimal.size());
  std::string integer = number.substr(0, point);
  if (std::string digits; p.Grouped) {
    if (!Ungrouped(integer, symbols.Group, digits)) return false;
    integer = digits;
  }
  if (!AllDigits(integer) || !AllDigits(fraction)) return false;
  if (point != std::string::npos && fraction.empty()) return false;
  const int decimals = static_cast<int>(fraction.size());
  if (decimals < p.MinDecimals || decimals > p.MaxDecimals) return false;
  if (decimals > p.MinDecimals && fraction.back() == '0') return false;
  if (static_cast<int>(integer.size()) < p.MinInteger) return false;
  if (static_cast<int>(integer.size()) > p.MinInteger && integer[0] == '0') return false;
  value = std::strtold(("0" + integer + "." + fraction + "0").c_str(), nullptr);
  return true;
}

void CheckPlain(double value, const std::string& text, const Plain& p,
                const NumberSymbols& symbols) {
  const auto shown = [&] { return fuzz::Shown(text); };
  long double back = -1;
  const auto readFrom = [&](std::size_t from) {
    if (text.size() < from + p.Prefix.size() + p.Suffix.size()) return false;
    if (text.compare(from, p.Prefix.size(), p.Prefix) != 0) return false;
    if (text.compare(text.size() - p.Suffix.size(), p.Suffix.size(), p.Suffix) != 0) return false;
    const std::size_t begin = from + p.Prefix.size();
    return ReadNumber(text.substr(begin, text.size() - p.Suffix.size() - begin), p, symbols, back);
  };
  // A minus only before a negative value that does not round to zero.
  const bool signed_ = std::signbit(value) &&
                       text.compare(0, symbols.Minus.size(), symbols.Minus) == 0 &&
                       readFrom(symbols.Minus.size()) && back > 0;
  FUZZ_CHECK(signed_ || readFrom(0), "the wrong shape: " + shown());
  FUZZ_CHECK(signed_ || !std::signbit(value) || back == 0, "no minus: " + shown());
  const long double magnitude = std::fabs(static_cast<long double>(value));
  const long double allowed =
      0.5L * std::pow(10.0L, -p.MaxDecimals) * (1 + 1e-15L) + magnitude * 0x1p-52L;
  FUZZ_CHECK(std::fabs(back - magnitude) <= allowed, "rounded too far: " + shown());
}

// No pattern: every digit of the shortest exact form, so the text reads back exactly.
void CheckUnformatted(double value, const std::string& text, const NumberSymbols& symbols) {
  std::string plain = text;
  if (const std::size_t at = plain.find(symbols.Decimal); at != std::string::npos)
    plain.replace(at, symbols.Decimal.size(), ".");
  if (plain.compare(0, symbols.Minus.size(), symbols.Minus) == 0)
    plain.replace(0, symbols.Minus.size(), "-");
  char* end = nullptr;
  const double back = std::strtod(plain.c_str(), &end);
  FUZZ_CHECK(*end == '\0' && back == value, fuzz::Shown(text));
}

void CheckValue(double value, const std::string& pattern, const NumberSymbols& symbols) {
  const std::string text = FormatFloatPattern(value, pattern, symbols);
  if (std::isnan(value) || std::isinf(value)) {
    FUZZ_CHECK(text == (std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF"), text);
    return;
  }
  Plain p;
  if (pattern.empty())
    CheckUnformatted(value, text, symbols);
  else if (ReadPlain(pattern, p))
    CheckPlain(value, text, p, symbols);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(fuzz::Bytes(data, size));
  const std::size_t newline = input.find('\n');
  const std::string pattern = input.substr(0, newline);
  std::vector<double> values;
  if (newline != std::string::npos) {
    for (const std::string& line : fuzz::Split(input.substr(newline + 1), '\n'))
      for (const std::string& token : fuzz::Split(line, ' '))
        if (!token.empty()) values.push_back(std::strtod(token.c_str(), nullptr));
  }
  if (values.empty()) values = {0.0, -0.0, 0.5, -1.5, 1234567.891, 1e300, 5e-324, NAN, -INFINITY};
  const NumberSymbols english;
  const NumberSymbols polish{",", "\u00A0", "-"};
  for (double value : values) {
    CheckValue(value, pattern, english);
    CheckValue(value, pattern, polish);
  }
  return 0;
}
