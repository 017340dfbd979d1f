#include "vcl/Text.h"

#include <QStringView>

#include "platform/Utf8.h"

namespace {

// The visible symbol of a character that would otherwise hide or break a line.
char16_t Visible(char16_t unit) {
  if (unit < 0x20) return static_cast<char16_t>(0x2400 + unit);
  if (unit == 0x7F) return 0x2421;
  // Characters that a text layout treats as line breaks.
  if (unit == 0x85 || unit == 0x2028 || unit == 0x2029) return 0x2424;
  return unit;
}

// Characters that draw nothing yet change how the text around them reads: the bidi controls,
// which reorder what follows them (a name "bidi" U+202E "evil.txt" reads "biditxt.live"), and
// the zero-width characters, which make two different names look the same.
bool Disguises(char16_t unit) {
  return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069) ||
         unit == 0x200E || unit == 0x200F || unit == 0x061C || (unit >= 0x200B && unit <= 0x200D) ||
         unit == 0x2060 || unit == 0xFEFF;
}

// Such a character as its code between single angle quotes, "‹U+202E›", which no layout reorders
// or hides and a screen reader reads out.
void AppendCode(std::u16string& text, char16_t unit) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  text += u"\u2039U+";
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(unit >> shift) & 0xF];
  text += u'\u203A';
}

}  // namespace

QString DisplayText(const std::string& raw) {
  std::u16string decoded;
  platform::DecodeUtf8(raw, decoded, platform::InvalidUtf8::Replace);
  std::u16string text;
  text.reserve(decoded.size());
  // All the characters made visible lie in the BMP: no surrogate is ever touched.
  for (const char16_t unit : decoded) {
    if (Disguises(unit)) {
      AppendCode(text, unit);
    } else {
      text += Visible(unit);
    }
  }
  // Copied as it stands: QString's UTF-16 decoding would take a leading U+FEFF or U+FFFE for a
  // byte order mark, dropping the one and byte-swapping the whole name after the other.
  return QStringView(text).toString();
}

std::string FromDisplayText(const QString& text) {
  return text.toUtf8().toStdString();
}

QString AccessibleCaption(const QString& caption) {
  QString name = caption.trimmed();
  if (name.endsWith(QLatin1Char(':'))) name.chop(1);
  return name.trimmed();
}
