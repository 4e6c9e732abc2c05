#include "core/rtl_text.h"

#include <fribidi.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "core/utf8.h"

namespace tovrel::core {

namespace {

// Left in place of the alef that the lam-alef ligature absorbs.
constexpr FriBidiChar ligature_filler = 0xFEFF;

// Reorders and shapes one line, appending its UTF-8 visual form to `out`.
// The buffers are reused from line to line.
void append_visual_line(std::string_view line, std::vector<FriBidiChar>& logical,
                        std::vector<FriBidiChar>& visual, std::string& out) {
  logical.clear();
  std::size_t position = 0;
  while (position < line.size()) {
    const utf8::Decoded decoded = utf8::decode(line, position);
    logical.push_back(decoded.code_point);
    position += decoded.length;
  }
  if (logical.empty()) return;

  visual.assign(logical.size(), 0);
  bool is_shaped = false;
  if (logical.size() <= static_cast<std::size_t>(std::numeric_limits<FriBidiStrIndex>::max())) {
    FriBidiParType base_direction = FRIBIDI_PAR_ON;
    // log2vis applies the default flags plus Arabic shaping (presentation
    // forms and the lam-alef ligature); it returns 0 only on failure.
    is_shaped = fribidi_log2vis(logical.data(), static_cast<FriBidiStrIndex>(logical.size()),
                                &base_direction, visual.data(), nullptr, nullptr, nullptr) != 0;
  }
  const std::vector<FriBidiChar>& shown = is_shaped ? visual : logical;
  for (const FriBidiChar c : shown) {
    if (c != ligature_filler) utf8::append(out, static_cast<char32_t>(c));
  }
}

}  // namespace

std::string visual_order(std::string_view logical) {
  std::string out;
  out.reserve(logical.size() + logical.size() / 4);
  std::vector<FriBidiChar> logical_line;
  std::vector<FriBidiChar> visual_line;
  while (true) {
    const std::size_t end = std::min(logical.find('\n'), logical.size());
    append_visual_line(logical.substr(0, end), logical_line, visual_line, out);
    if (end == logical.size()) break;
    out += '\n';
    logical.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace tovrel::core
