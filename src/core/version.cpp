/*
 * Splits a version at its dots into 64-bit whole numbers and orders two such lists part by part,
 * padding the shorter one with zeros.
 */
#include "core/version.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace tovrel::core {

std::optional<VersionParts> parse_version(std::string_view text) {
  VersionParts parts;
  while (true) {
    // find() returns npos when no dot is left, and min() turns that into the text's end, so the
    // last part is the whole remainder.
    const std::size_t dot = std::min(text.find('.'), text.size());
    const std::string_view part = text.substr(0, dot);
    // from_chars alone would take a leading '-' for signed types only, but
    // checking the digits first also rejects '+', blanks and empty parts.
    if (part.empty() ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [stop, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // A part above the uint64 maximum makes from_chars report result_out_of_range, which rejects
    // the whole version.
    if (error != std::errc{} || stop != part.data() + part.size()) return std::nullopt;
    parts.push_back(value);
    // A trailing dot leaves an empty remainder that the next round rejects, so "1.2." gives
    // nullopt.
    if (dot == text.size()) return parts;
    text.remove_prefix(dot + 1);
  }
}

std::strong_ordering compare_versions(const VersionParts& a, const VersionParts& b) {
  const std::size_t length = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < length; ++i) {
    // Missing parts read as zero, so 1.4 and 1.4.0 compare equal.
    const std::uint64_t left = i < a.size() ? a[i] : 0;
    const std::uint64_t right = i < b.size() ? b[i] : 0;
    if (left != right) return left <=> right;
  }
  return std::strong_ordering::equal;
}

}  // namespace tovrel::core
