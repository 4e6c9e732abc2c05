// Turning logical Persian text into the visual form for windowing systems
// that draw characters one by one (X11): reordered right to left and shaped.
#pragma once

#include <string>
#include <string_view>

namespace tovrel::core {

// Returns the visual form of `logical`, line by line: each line reordered
// with the paragraph direction of its first strong character, Arabic
// letters shaped, brackets mirrored. Invalid UTF-8 is kept as U+FFFD.
std::string visual_order(std::string_view logical);

}  // namespace tovrel::core
