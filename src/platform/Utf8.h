// Decoding the UTF-8 of byte strings (file names, captions) that need not be valid UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The length of the valid UTF-8 sequence that starts at bytes[at], with its code point in `code`;
// 0 when the byte there starts none: a stray continuation byte, a cut sequence, an overlong
// form, an encoded surrogate or a value beyond U+10FFFF.
std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at, char32_t& code);

// What a byte that starts no valid sequence becomes.
enum class InvalidUtf8 {
  Replace,  // U+FFFD: visibly wrong, but the byte cannot be told from another invalid one
  Escape,   // the lone surrogate U+DC80..U+DCFF: each byte stays apart and can be restored
};

// Decodes `bytes` into UTF-16 in `text` (replacing what it held). Every byte of the input shows
// in the result: a valid sequence as its character, each other byte as `invalid` says.
void DecodeUtf8(std::string_view bytes, std::u16string& text, InvalidUtf8 invalid);

}  // namespace platform
