// The display form of raw names: whatever the bytes, it is well-formed UTF-16 in which each
// decoded character is kept or shown visibly, none of which hides, breaks a line or changes how
// the text around it reads; text that needs no such help comes back byte for byte.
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

// The bidi controls and the zero-width characters: they draw nothing, yet reorder or run
// together what stands around them.
bool ChangesHowTextReads(char32_t code) {
  return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
         code == 0x200E || code == 0x200F || code == 0x061C || (code >= 0x200B && code <= 0x200D) ||
         code == 0x2060 || code == 0xFEFF;
}

// Valid UTF-8 with nothing that the display form would make visible.
bool ShownAsItIs(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t code = 0;
    const std::size_t length = platform::Utf8SequenceAt(bytes, at, code);
    if (length == 0 || HidesOrBreaks(code) || ChangesHowTextReads(code)) return false;
    at += length;
  }
  return true;
}

// How the display form writes a character that changes how the text reads: its code.
std::u16string CodeOf(char16_t unit) {
  const QString hex = QString::number(unit, 16).toUpper().rightJustified(4, QLatin1Char('0'));
  return (QStringLiteral("\u2039U+") + hex + QStringLiteral("\u203A")).toStdU16String();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(fuzz::Bytes(data, size));
  const QString shown = DisplayText(raw);
  FUZZ_CHECK(QStringView(shown).isValidUtf16(), fuzz::Shown(raw));
  for (const QChar unit : shown) {
    FUZZ_CHECK(!HidesOrBreaks(unit.unicode()), fuzz::Shown(raw));
    FUZZ_CHECK(!ChangesHowTextReads(unit.unicode()), fuzz::Shown(raw));
  }
  // Each decoded character, in order: kept, replaced by its visible symbol, or written as its code.
  std::u16string replaced;
  platform::DecodeUtf8(raw, replaced, platform::InvalidUtf8::Replace);
  const std::u16string text = shown.toStdU16String();
  std::size_t at = 0;
  for (const char16_t unit : replaced) {
    if (ChangesHowTextReads(unit)) {
      const std::u16string code = CodeOf(unit);
      FUZZ_CHECK(text.compare(at, code.size(), code) == 0, fuzz::Shown(raw));
      at += code.size();
      continue;
    }
    FUZZ_CHECK(at < text.size(), fuzz::Shown(raw));
    FUZZ_CHECK(
        text[at] == unit || (HidesOrBreaks(unit) && text[at] >= 0x2400 && text[at] <= 0x2424),
        fuzz::Shown(raw));
    ++at;
  }
  FUZZ_CHECK(at == text.size(), fuzz::Shown(raw));
  const std::string back = FromDisplayText(shown);
  if (ShownAsItIs(raw)) FUZZ_CHECK(back == raw, fuzz::Shown(raw));
  return 0;
}
