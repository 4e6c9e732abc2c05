// UTF-8 decoding and encoding shared by the core readers. Internal to core:
// the app and the kit never see it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrel::core::utf8 {

inline constexpr char32_t replacement_character = U'\uFFFD';

struct Decoded {
  char32_t code_point = replacement_character;
  std::size_t length = 1;  // bytes consumed, at least 1
  bool is_valid = false;   // false: an ill-formed sequence read as U+FFFD
};

// Returns the code point starting at `text[position]` (position < size).
// An ill-formed sequence (a stray continuation byte, an overlong form, a
// surrogate, a value above U+10FFFF, a truncated sequence) is read as one
// U+FFFD covering its maximal valid prefix, as Unicode recommends, so that
// the decoder always makes progress and resynchronises at the next lead byte.
Decoded decode(std::string_view text, std::size_t position);

// Returns true when `text` is well-formed UTF-8 throughout.
bool is_valid(std::string_view text);

// Appends the UTF-8 form of `code_point` (a scalar value) to `out`.
void append(std::string& out, char32_t code_point);

}  // namespace tovrel::core::utf8
