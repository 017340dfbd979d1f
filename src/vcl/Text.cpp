/*
 * Decodes byte strings into QString one sequence at a time and cleans captions for use as names.
 * DisplayText drives the loop: DecodeOne yields a code point and the bytes it used, Visible swaps
 * controls for symbols, and the result is appended as UTF-16. FromDisplayText only re-encodes, so
 * substituted symbols stay symbols.
 */
#include "vcl/Text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the UTF-8 sequence starting at s[i] and its code point; 0 when the bytes there do
// not form a valid, shortest-form sequence of a scalar value.
int DecodeOne(const std::string& s, std::size_t i, char32_t& out) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  int len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the string is invalid; this check also keeps the loop below
  // inside s.
  if (i + len > s.size()) return 0;
  for (int k = 1; k < len; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Rejects overlong forms, for example C0 80, which gives 0, below the two-byte minimum of 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  out = cp;
  return len;
}

char32_t Visible(char32_t cp) {
  if (cp < 0x20) return 0x2400 + cp;
  if (cp == 0x7F) return 0x2421;
  // Characters that a text layout treats as line breaks.
  if (cp == 0x85 || cp == 0x2028 || cp == 0x2029) return 0x2424;
  return cp;
}

}  // namespace

QString DisplayText(const std::string& raw) {
  QString result;
  result.reserve(static_cast<qsizetype>(raw.size()));
  std::size_t i = 0;
  while (i < raw.size()) {
    char32_t cp = 0;
    const int len = DecodeOne(raw, i, cp);
    if (len == 0) {
      result.append(QChar(static_cast<char16_t>(kReplacement)));
      // Skips one byte only, so a valid character right after a bad byte is still decoded.
      ++i;
      continue;
    }
    cp = Visible(cp);
    if (cp >= 0x10000) {
      result.append(QChar(QChar::highSurrogate(cp)));
      result.append(QChar(QChar::lowSurrogate(cp)));
    } else {
      result.append(QChar(static_cast<char16_t>(cp)));
    }
    i += static_cast<std::size_t>(len);
  }
  return result;
}

std::string FromDisplayText(const QString& text) {
  return text.toUtf8().toStdString();
}

QString AccessibleCaption(const QString& caption) {
  QString name = caption.trimmed();
  if (name.endsWith(QLatin1Char(':'))) name.chop(1);
  return name.trimmed();
}
