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

}  // namespace

QString DisplayText(const std::string& raw) {
  std::u16string text;
  platform::DecodeUtf8(raw, text, platform::InvalidUtf8::Replace);
  // All the characters made visible lie in the BMP: no surrogate is ever touched.
  for (char16_t& unit : text) unit = Visible(unit);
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
