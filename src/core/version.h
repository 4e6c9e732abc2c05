// Version numbers as dot-separated whole numbers, compared part by part.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tovrel::core {

using VersionParts = std::vector<std::uint64_t>;

// Returns the parts of "1.4.2"; empty when any part is not a plain run of
// ASCII digits or the text is empty.
std::optional<VersionParts> parse_version(std::string_view text);

// Orders two versions; a shorter one compares as if padded with zeros.
std::strong_ordering compare_versions(const VersionParts& a, const VersionParts& b);

}  // namespace tovrel::core
