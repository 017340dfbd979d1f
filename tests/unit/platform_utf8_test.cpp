// UTF-8 decoding of byte strings: every byte shows, valid sequences as their characters, every
// other byte replaced or escaped one by one.
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::DecodeUtf8;
using platform::InvalidUtf8;

// The escape that keeps an invalid byte.
constexpr char16_t Esc(unsigned char byte) {
  // Bytes 0x80 to 0xFF land on U+DC80 to U+DCFF, so 0xFF becomes 0xDCFF. These are low surrogates,
  // which valid text has only after a high one; an escaped byte standing alone can thus be told
  // from text and turned back into the byte.
  return static_cast<char16_t>(0xDC00 + byte);
}

TEST(Utf8, EveryByteOfABadSequenceStandsAloneAndValidNeighboursSurvive) {
  const struct {
    const char* name;
    // A std::string, not a char pointer, so that the NUL case can give its length of 3; a pointer
    // would end at the zero byte.
    std::string bytes;
    std::u16string replaced;  // each byte of no valid sequence as U+FFFD
    std::u16string escaped;   // each such byte as U+DC80..U+DCFF
  } cases[] = {
      {"empty", "", u"", u""},
      {"ASCII", "a/b", u"a/b", u"a/b"},
      {"two bytes", "\xC5\x81\xC3\xB3", u"Łó", u"Łó"},
      {"three bytes", "\xE2\x82\xAC", u"€", u"€"},
      {"four bytes: a surrogate pair", "\xF0\x9F\x93\x81", u"\U0001F4C1", u"\U0001F4C1"},
      {"highest scalar", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", u"\U0010FFFF"},
      {"NUL and controls pass", std::string("a\0\x7F", 3), std::u16string(u"a\0\x7F", 3),
       std::u16string(u"a\0\x7F", 3)},
      {"stray continuation", "a\x80z", u"a\uFFFDz", {u'a', Esc(0x80), u'z'}},
      {"invalid lead", "\xFF", u"\uFFFD", {Esc(0xFF)}},
      {"cut at the end", "x\xC5", u"x\uFFFD", {u'x', Esc(0xC5)}},
      {"cut by ASCII", "\xE2\x82z", u"\uFFFD\uFFFDz", {Esc(0xE2), Esc(0x82), u'z'}},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD", {Esc(0xC0), Esc(0xAF)}},
      {"overlong in three",
       "\xE0\x80\xAF",
       u"\uFFFD\uFFFD\uFFFD",
       {Esc(0xE0), Esc(0x80), Esc(0xAF)}},
      {"overlong in four",
       "\xF0\x80\x80\xAF",
       u"\uFFFD\uFFFD\uFFFD\uFFFD",
       {Esc(0xF0), Esc(0x80), Esc(0x80), Esc(0xAF)}},
      {"encoded surrogate",
       "\xED\xA0\x80",
       u"\uFFFD\uFFFD\uFFFD",
       {Esc(0xED), Esc(0xA0), Esc(0x80)}},
      {"beyond U+10FFFF",
       "\xF4\x90\x80\x80",
       u"\uFFFD\uFFFD\uFFFD\uFFFD",
       {Esc(0xF4), Esc(0x90), Esc(0x80), Esc(0x80)}},
      {"lead of a five-byte form",
       "\xF8\x88\x80\x80\x80",
       u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
       {Esc(0xF8), Esc(0x88), Esc(0x80), Esc(0x80), Esc(0x80)}},
      {"bad byte between good ones", "\xC5\x81\xFE\xC3\xB3", u"Ł\uFFFDó", {u'Ł', Esc(0xFE), u'ó'}},
      {"a real U+FFFD is text like any other", "\xEF\xBF\xBD", u"\uFFFD", u"\uFFFD"},
  };
  // One string serves all the cases and starts with text in it: decoding has to replace the old
  // content, not append to it, and the empty input, which comes first, has to clear it.
  std::u16string text = u"left over";
  for (const auto& c : cases) {
    DecodeUtf8(c.bytes, text, InvalidUtf8::Replace);
    EXPECT_EQ(text, c.replaced) << c.name;
    DecodeUtf8(c.bytes, text, InvalidUtf8::Escape);
    EXPECT_EQ(text, c.escaped) << c.name;
  }
}

TEST(Utf8, SequenceLengthAndCodeAtAnOffset) {
  // Characters start at offsets 0, 1, 3 and 6, with lengths 1, 2, 3 and 4; offset 10 holds a
  // continuation byte with no lead.
  const std::string bytes = "a\xC5\x81\xE2\x82\xAC\xF0\x9F\x93\x81\x80";
  const struct {
    std::size_t at, length;
    char32_t code;
  } cases[] = {{0, 1, U'a'}, {1, 2, U'Ł'}, {3, 3, U'€'}, {6, 4, U'\U0001F4C1'}, {10, 0, 0}};
  for (const auto& c : cases) {
    char32_t code = 0;
    EXPECT_EQ(platform::Utf8SequenceAt(bytes, c.at, code), c.length) << c.at;
    // Length 0 means that no valid sequence starts at the offset. The code is then left unchecked,
    // so a caller should not rely on it.
    if (c.length > 0) {
      EXPECT_EQ(code, c.code) << c.at;
    }
  }
}

}  // namespace
