/*
 * Turns bytes into UTF-16 one sequence at a time: DecodeUtf8 copies ASCII directly, has
 * Utf8SequenceAt check and measure the rest, and passes accepted code points to AppendUtf16, while
 * length 0 makes it substitute one byte.
 */
#include "platform/Utf8.h"

namespace platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kEscapeBase = 0xDC00;  // + the byte, which is at least 0x80

void AppendUtf16(std::u16string& text, char32_t code) {
  if (code < 0x10000) {
    text.push_back(static_cast<char16_t>(code));
    return;
  }
  // Leaves 20 bits, ten for each surrogate: U+1F600 becomes 0xF600, giving 0xD83D and 0xDE00.
  code -= 0x10000;
  text.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
  text.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

}  // namespace

// `at` must be below bytes.size(), since the lead byte is read unchecked; when 0 is returned,
// `code` may hold a partial value.
std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at, char32_t& code) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  // C0, C1 and F5..FF can only start overlong or out-of-range forms.
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (at + length > bytes.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + k) & 0x3F);
  }
  // E0 80 80 gives 0, below the minimum 0x800; ED A0 80 gives the surrogate 0xD800.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void DecodeUtf8(std::string_view bytes, std::u16string& text, InvalidUtf8 invalid) {
  text.clear();
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {  // the common case, without the general decoder
      text.push_back(byte);
      ++i;
      continue;
    }
    char32_t code = 0;
    const std::size_t length = Utf8SequenceAt(bytes, i, code);
    if (length == 0) {
      text.push_back(invalid == InvalidUtf8::Escape ? static_cast<char16_t>(kEscapeBase + byte)
                                                    : kReplacement);
      // Moves one byte only, so a character after a broken sequence survives: E2 82 41 gives two
      // substitutes, then A.
      ++i;
    } else {
      AppendUtf16(text, code);
      i += length;
    }
  }
}

}  // namespace platform
