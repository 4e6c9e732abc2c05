/*
 * Tests the UTF-8 helpers. decode reads one code point at a position and reports how many bytes it
 * used, is_valid checks a whole text, and append encodes one code point. Ill-formed input decodes
 * to U+FFFD, and append writes U+FFFD for surrogates and for values past U+10FFFF.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace tovrel::core {
namespace {

// Decodes the whole text, one entry per step of the decoder.
std::u32string decode_all(std::string_view text) {
  std::u32string code_points;
  // Stepping by decoded.length even after a failure is what makes each ill-formed subpart one
  // entry.
  for (std::size_t position = 0; position < text.size();) {
    const utf8::Decoded decoded = utf8::decode(text, position);
    code_points += decoded.code_point;
    position += decoded.length;
  }
  return code_points;
}

TEST(Utf8Decode, ReadsEveryLength) {
  EXPECT_EQ(decode_all("a\u00e9\u0628\u20ac\U0001F7E1\U0010FFFF"),
            U"a\u00e9\u0628\u20ac\U0001F7E1\U0010FFFF");
}

// One U+FFFD per maximal ill-formed subpart, as Unicode recommends.
TEST(Utf8Decode, IllFormedSequencesBecomeReplacementCharacters) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::u32string_view code_points;
  };
  // A lead byte whose next byte is outside its allowed range (C0, E0 80, ED A0, F4 90, F5) forms a
  // one-byte subpart, so each byte gets its own U+FFFD. A valid prefix cut short, such as E2 82,
  // gets just one.
  constexpr Case cases[] = {
      {"stray continuation",
       "a\x80"
       "b",
       U"a\uFFFDb"},
      {"overlong two bytes", "\xc0\xaf", U"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xe0\x80\xaf", U"\uFFFD\uFFFD\uFFFD"},
      {"overlong four bytes", "\xf0\x80\x80\xaf", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lead F5", "\xf5\x80", U"\uFFFD\uFFFD"},
      {"truncated three bytes",
       "\xe2\x82"
       "a",
       U"\uFFFDa"},
      {"truncated at end", "a\xf0\x9f\x9f", U"a\uFFFD"},
      {"lead followed by lead", "\xd9\xd9\x84", U"\uFFFD\u0644"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_all(c.bytes), c.code_points);
    EXPECT_FALSE(utf8::is_valid(c.bytes));
  }
}

TEST(Utf8IsValid, AcceptsWellFormedText) {
  EXPECT_TRUE(utf8::is_valid(""));
  EXPECT_TRUE(utf8::is_valid("سکه امامی 🟡 \xef\xbf\xbd"));
  // An embedded NUL is a valid one-byte code point.
  EXPECT_TRUE(utf8::is_valid(std::string_view("a\0b", 3)));
}

TEST(Utf8Append, RoundTripsEveryLength) {
  std::string out;
  for (const char32_t c : std::u32string_view(U"a\u00e9\u0628\u20ac\U0001F7E1\U0010FFFF"))
    utf8::append(out, c);
  EXPECT_EQ(out, "a\u00e9\u0628\u20ac\U0001F7E1\U0010FFFF");
  std::string invalid;
  utf8::append(invalid, 0xD800);
  utf8::append(invalid, 0x110000);
  EXPECT_EQ(invalid, "\uFFFD\uFFFD");
}

}  // namespace
}  // namespace tovrel::core
