// UTF-8 decoding of any bytes: a sequence is taken exactly when it is the shortest encoding of a
// Unicode scalar value; the escaping mode keeps every other byte apart so that the bytes can be
// restored, and the replacing mode differs from it only in what such a byte becomes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/Utf8.h"

namespace {

bool IsScalar(char32_t code) {
  return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// The shortest UTF-8 form of a scalar value.
std::string Encoded(char32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// Whether the `length` bytes at `at` are a valid sequence: the value their payload bits spell
// is a scalar whose shortest form is exactly these bytes.
bool ValidSequence(std::string_view bytes, std::size_t at, std::size_t length) {
  if (at + length > bytes.size()) return false;
  const unsigned payload = length == 1 ? 0xFF : 0x7F >> length;  // the lead's own value bits
  char32_t code = static_cast<unsigned char>(bytes[at]) & payload;
  for (std::size_t k = 1; k < length; ++k)
    code = (code << 6) | (static_cast<unsigned char>(bytes[at + k]) & 0x3F);
  return IsScalar(code) && Encoded(code) == bytes.substr(at, length);
}

void CheckSequenceAt(std::string_view bytes, std::size_t at) {
  char32_t code = 0xFFFFFFFF;
  const std::size_t length = platform::Utf8SequenceAt(bytes, at, code);
  const auto where = [&] { return fuzz::Shown(bytes.substr(at, 4)); };
  FUZZ_CHECK(length <= 4 && at + length <= bytes.size(), where());
  if (length > 0) {
    FUZZ_CHECK(IsScalar(code) && Encoded(code) == bytes.substr(at, length), where());
    return;
  }
  for (std::size_t candidate = 1; candidate <= 4; ++candidate)
    FUZZ_CHECK(!ValidSequence(bytes, at, candidate), "a valid sequence refused: " + where());
}

// Undoes the escaping mode: characters back to UTF-8, escapes back to their bytes.
std::string Restored(const std::u16string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      out += Encoded(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
      out += static_cast<char>(unit - 0xDC00);
    } else {
      FUZZ_CHECK(!(unit >= 0xD800 && unit <= 0xDFFF), "a lone surrogate that is no escape");
      out += Encoded(unit);
    }
  }
  return out;
}

void CheckDecoding(std::string_view bytes) {
  std::u16string escaped = u"left over", replaced = u"left over";
  platform::DecodeUtf8(bytes, escaped, platform::InvalidUtf8::Escape);
  platform::DecodeUtf8(bytes, replaced, platform::InvalidUtf8::Replace);
  FUZZ_CHECK(escaped.size() <= bytes.size(), "more units than bytes");
  FUZZ_CHECK(Restored(escaped) == bytes, "the escaped text does not give the bytes back");
  FUZZ_CHECK(replaced.size() == escaped.size(), "the two modes disagree on the length");
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    const bool isEscape = escaped[i] >= 0xDC80 && escaped[i] <= 0xDCFF &&
                          (i == 0 || escaped[i - 1] < 0xD800 || escaped[i - 1] > 0xDBFF);
    FUZZ_CHECK(replaced[i] == (isEscape ? u'\uFFFD' : escaped[i]), "the modes differ at a char");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  for (std::size_t at = 0; at < bytes.size(); ++at) CheckSequenceAt(bytes, at);
  CheckDecoding(bytes);
  return 0;
}
