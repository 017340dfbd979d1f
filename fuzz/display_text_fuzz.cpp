// The display form of raw names: whatever the bytes, it is well-formed UTF-16 with one character
// for each decoded character, none of which hides or breaks a line; text that needs no such help
// comes back byte for byte.
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/Utf8.h"
#include "vcl/Text.h"

namespace {

bool HidesOrBreaks(char32_t code) {
  return code < 0x20 || code == 0x7F || code == 0x85 || code == 0x2028 || code == 0x2029;
}

// Valid UTF-8 with nothing that the display form would make visible.
bool ShownAsItIs(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t code = 0;
    const std::size_t length = platform::Utf8SequenceAt(bytes, at, code);
    if (length == 0 || HidesOrBreaks(code)) return false;
    at += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(fuzz::Bytes(data, size));
  const QString shown = DisplayText(raw);
  FUZZ_CHECK(QStringView(shown).isValidUtf16(), fuzz::Shown(raw));
  std::u16string replaced;
  platform::DecodeUtf8(raw, replaced, platform::InvalidUtf8::Replace);
  FUZZ_CHECK(static_cast<std::size_t>(shown.size()) == replaced.size(), fuzz::Shown(raw));
  for (qsizetype i = 0; i < shown.size(); ++i) {
    const char16_t unit = shown[i].unicode();
    FUZZ_CHECK(!HidesOrBreaks(unit), fuzz::Shown(raw));
    // A character is either kept or replaced by its visible symbol.
    FUZZ_CHECK(unit == replaced[i] || (unit >= 0x2400 && unit <= 0x2424), fuzz::Shown(raw));
  }
  const std::string back = FromDisplayText(shown);
  if (ShownAsItIs(raw)) FUZZ_CHECK(back == raw, fuzz::Shown(raw));
  return 0;
}
