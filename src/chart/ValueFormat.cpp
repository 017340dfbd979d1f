/*
 * Turns a number into text in stages: the pattern is split into sections, the sign picks one,
 * Parse reads it into counts and literals, RoundedDigits makes the decimal digits, and Write
 * trims, pads and joins them with the locale's symbols. Rounding works on the digit string instead
 * of multiplying by powers of ten, which would bring in binary errors of its own. The section for
 * zero can be chosen only after rounding, because a small value may become zero there.
 */
#include "chart/ValueFormat.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Both decimal counts come from one running counter, so MinDecimals never exceeds MaxDecimals:
// "0.0#" gives 1 and 2.
struct Pattern {
  std::string Prefix;
  std::string Suffix;
  int MinIntegerDigits = 0;
  int MinDecimals = 0;
  int MaxDecimals = 0;
  bool Grouped = false;
};

bool IsPlaceholder(char c) {
  return c == '0' || c == '#' || c == '.' || c == ',';
}

// Splits at ';' outside quotes.
std::vector<std::string> Sections(const std::string& pattern) {
  // Starts with one empty section, so even an empty pattern has a first one to parse.
  std::vector<std::string> sections(1);
  // Holds the opening quote character, so the other kind of quote inside is plain text. The quotes
  // stay in the section for Parse to interpret.
  char quote = 0;
  for (char c : pattern) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  return sections;
}

// The parts only move forward, from prefix to number to suffix. Once the suffix has begun,
// placeholders are literal: "0 b0" has the suffix " b0".
Pattern Parse(const std::string& section) {
  Pattern p;
  enum { kPrefix, kNumber, kSuffix } part = kPrefix;
  bool afterPoint = false;
  int decimals = 0;
  char quote = 0;
  for (char c : section) {
    if (quote) {
      if (c == quote) {
        quote = 0;
      } else {
        (part == kPrefix ? p.Prefix : p.Suffix) += c;
      }
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      if (part == kNumber) part = kSuffix;
      continue;
    }
    // A comma cannot start the number, so one that comes before the first placeholder belongs to
    // the prefix.
    if (part != kSuffix && IsPlaceholder(c) && (part == kNumber || c != ',')) {
      part = kNumber;
      if (c == '.') {
        afterPoint = true;
      } else if (c == ',') {
        if (!afterPoint) p.Grouped = true;
      } else if (afterPoint) {
        ++decimals;
        // The last '0' decides, and any '#' before it counts as required too: "0.#0#" needs two
        // decimals and allows three.
        if (c == '0') p.MinDecimals = decimals;
      } else if (c == '0') {
        ++p.MinIntegerDigits;
      }
      continue;
    }
    if (part == kNumber) part = kSuffix;
    (part == kPrefix ? p.Prefix : p.Suffix) += c;
  }
  p.MaxDecimals = decimals;
  return p;
}

// Adds one unit in the last place of a string of decimal digits; may grow it by a digit.
void IncrementDigits(std::string& digits) {
  // The carry runs from the right through the nines: "129" becomes "130", and "99" becomes "100"
  // by the insertion at the end.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

struct Digits {
  std::string Integer;
  std::string Fraction;
  bool IsZero() const {
    return Integer.find_first_not_of('0') == std::string::npos &&
           Fraction.find_first_not_of('0') == std::string::npos;
  }
};

// |value| rounded to `maxDecimals`, half away from zero, from its shortest exact decimal form.
Digits RoundedDigits(double magnitude, int maxDecimals) {
  char buffer[512];  // the longest fixed form of a double is about 330 characters
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
  const std::string text(buffer, result.ptr);
  const auto point = text.find('.');
  Digits d;
  d.Integer = text.substr(0, point);
  if (point != std::string::npos) d.Fraction = text.substr(point + 1);
  if (static_cast<int>(d.Fraction.size()) > maxDecimals) {
    const bool up = d.Fraction[maxDecimals] >= '5';
    d.Fraction.resize(maxDecimals);
    if (up) {
      // Integer and fraction are joined so that a carry can cross the point, then split again from
      // the right, since the string may have grown: 9.996 to two decimals goes from "999" to
      // "1000", which gives 10 and 00.
      std::string all = d.Integer + d.Fraction;
      IncrementDigits(all);
      d.Integer = all.substr(0, all.size() - maxDecimals);
      d.Fraction = all.substr(all.size() - maxDecimals);
    }
  }
  return d;
}

std::string Grouped(const std::string& digits, const std::string& separator) {
  std::string out;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    // A separator goes in wherever a multiple of three digits is left: in "1234567" before the 2
    // and the 5.
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::string Write(const Digits& rounded, const Pattern& p, const platform::NumberSymbols& symbols) {
  std::string integer = rounded.Integer;
  const auto firstNonZero = integer.find_first_not_of('0');
  // Zero has no integer digits of its own here, so "#.##" writes 0.5 without a leading zero; each
  // '0' before the point puts one back.
  integer = firstNonZero == std::string::npos ? "" : integer.substr(firstNonZero);
  if (static_cast<int>(integer.size()) < p.MinIntegerDigits) {
    integer.insert(0, p.MinIntegerDigits - integer.size(), '0');
  }
  std::string fraction = rounded.Fraction;
  // Trailing zeros go only down to the required count: 1.50 under "0.0#" becomes 1.5, but under
  // "0.00" it stays.
  while (static_cast<int>(fraction.size()) > p.MinDecimals && !fraction.empty() &&
         fraction.back() == '0') {
    fraction.pop_back();
  }
  if (static_cast<int>(fraction.size()) < p.MinDecimals)
    fraction.append(p.MinDecimals - fraction.size(), '0');
  // Grouping follows the padding, so filled-in zeros are grouped as well: 7 under "0,000" gives
  // 0007 and then 0,007 with a comma as separator.
  std::string out = p.Grouped ? Grouped(integer, symbols.Group) : integer;
  if (!fraction.empty()) out += symbols.Decimal + fraction;
  return out;
}

}  // namespace

std::string FormatFloatPattern(double value, const std::string& pattern,
                               const platform::NumberSymbols& symbols) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  const std::vector<std::string> sections = Sections(pattern);
  const bool negative = std::signbit(value);
  // Without a negative section, or with an empty one, the first section serves and the minus is
  // added below.
  const int chosen = negative && sections.size() > 1 && !sections[1].empty() ? 1 : 0;
  Pattern p = Parse(sections[chosen]);
  if (pattern.empty()) {  // no pattern: every digit of the shortest exact form
    p.MinIntegerDigits = 1;
    // More decimals than the shortest form of a double can have, so nothing is rounded off.
    p.MaxDecimals = 1000;
  }
  Digits rounded = RoundedDigits(std::fabs(value), p.MaxDecimals);
  // Tests the rounded digits, not the value: 0.004 under "0.00;-0.00;none" gives "none".
  if (rounded.IsZero() && sections.size() > 2 && !sections[2].empty()) {
    p = Parse(sections[2]);
    rounded = RoundedDigits(0.0, p.MaxDecimals);
  }
  // A negative value that rounds to nothing is written as zero, without a minus.
  const bool minus = negative && chosen == 0 && !rounded.IsZero();
  return (minus ? symbols.Minus : std::string()) + p.Prefix + Write(rounded, p, symbols) + p.Suffix;
}
