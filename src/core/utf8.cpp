/*
 * Decodes one UTF-8 sequence at a time, choosing the second byte's allowed range from the lead
 * byte, checks whole strings by stepping decode() forward by each result's length, and encodes a
 * code point back into one to four bytes. is_valid() depends on every Decoded length being at
 * least 1 so that its loop always advances.
 */
#include "core/utf8.h"

#include <cstdint>

namespace tovrel::core::utf8 {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

}  // namespace

Decoded decode(std::string_view text, std::size_t position) {
  const auto lead = static_cast<unsigned char>(text[position]);
  // A byte below 0x80 is a whole character whose value is the byte itself.
  if (lead < 0x80U) return {lead, 1, true};

  // The allowed range of the second byte narrows for E0, ED, F0 and F4; this
  // is what excludes overlong forms, surrogates and values past U+10FFFF.
  std::size_t length = 0;
  char32_t code_point = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  // C0 and C1 could only begin overlong two-byte forms, so they are left out. Like the
  // continuation bytes 80-BF and the bytes F5-FF, they reach the last branch and return the
  // default Decoded: U+FFFD over one byte.
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
    code_point = lead & 0x1FU;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    code_point = lead & 0x0FU;
    if (lead == 0xE0U) second_low = 0xA0;
    if (lead == 0xEDU) second_high = 0x9F;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    code_point = lead & 0x07U;
    if (lead == 0xF0U) second_low = 0x90;
    if (lead == 0xF4U) second_high = 0x8F;
  } else {
    return {};
  }

  // Each accepted byte adds six bits. On a missing or unfitting byte the returned length `i`
  // counts only the bytes already accepted, so the unfitting byte starts the next decode. For
  // example, E2 82 41 gives U+FFFD with length 2, and 'A' is then read on its own.
  for (std::size_t i = 1; i < length; ++i) {
    if (position + i >= text.size()) return {replacement_character, i, false};
    const auto byte = static_cast<unsigned char>(text[position + i]);
    const bool fits = i == 1 ? (byte >= second_low && byte <= second_high) : is_continuation(byte);
    if (!fits) return {replacement_character, i, false};
    code_point = (code_point << 6U) | (byte & 0x3FU);
  }
  return {code_point, length, true};
}

bool is_valid(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    const Decoded decoded = decode(text, position);
    if (!decoded.is_valid) return false;
    position += decoded.length;
  }
  return true;
}

void append(std::string& out, char32_t code_point) {
  auto c = static_cast<std::uint32_t>(code_point);
  // Values above U+10FFFF and surrogates are written as the three bytes of U+FFFD, so the output
  // stays well-formed. Worked example: U+20AC gives E2 (8364 >> 12 = 2), then 82 and AC.
  if (c > 0x10FFFFU || (c >= 0xD800U && c <= 0xDFFFU)) c = replacement_character;
  if (c < 0x80U) {
    out += static_cast<char>(c);
  } else if (c < 0x800U) {
    out += static_cast<char>(0xC0U | (c >> 6U));
    out += static_cast<char>(0x80U | (c & 0x3FU));
  } else if (c < 0x10000U) {
    out += static_cast<char>(0xE0U | (c >> 12U));
    out += static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
    out += static_cast<char>(0x80U | (c & 0x3FU));
  } else {
    out += static_cast<char>(0xF0U | (c >> 18U));
    out += static_cast<char>(0x80U | ((c >> 12U) & 0x3FU));
    out += static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
    out += static_cast<char>(0x80U | (c & 0x3FU));
  }
}

}  // namespace tovrel::core::utf8
