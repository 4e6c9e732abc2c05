#include "core/rtl_text.h"

#include <fribidi.h>

#include <algorithm>
#include <limits>
#include <numeric>

#include "core/bidi_corrections.h"
#include "core/utf8.h"

namespace tovrel::core {

namespace {

// Left in place of the lam or alef that a lam-alef ligature absorbs.
constexpr FriBidiChar ligature_filler = 0xFEFF;
constexpr char32_t non_joiner = 0x200C;

bool is_lam_alef_ligature(FriBidiChar c) { return c >= 0xFEF5 && c <= 0xFEFC; }

// Returns the bidi type current Unicode gives `c` where FriBidi's tables
// differ, else `type` unchanged.
FriBidiCharType corrected_type(char32_t c, FriBidiCharType type) {
  const auto corrections = detail::bidi_corrections();
  if (corrections.empty() || c < corrections.front().first) return type;
  const auto after = std::upper_bound(corrections.begin(), corrections.end(), c,
                                      [](char32_t code_point, const detail::BidiCorrection& range) {
                                        return code_point < range.first;
                                      });
  if (after == corrections.begin()) return type;
  const detail::BidiCorrection& range = *(after - 1);
  return c <= range.last ? range.type : type;
}

// Buffers of one line, reused from line to line.
struct LineBuffers {
  std::vector<FriBidiChar> logical;
  std::vector<FriBidiChar> shaped;
  std::vector<FriBidiChar> shaped_logical;  // shaped, before reordering
  std::vector<FriBidiCharType> types;
  std::vector<FriBidiBracketType> brackets;
  std::vector<FriBidiLevel> levels;
  std::vector<FriBidiArabicProp> joining;
  std::vector<FriBidiStrIndex> map;
};

// Lays out the logical code points [begin, end) of `layout.logical` (one
// line) and appends what is drawn, with its sources, to `layout`. Returns
// false when FriBidi fails; nothing is appended then.
bool append_visual_line(VisualText& layout, std::size_t begin, std::size_t end,
                        NonJoiners non_joiners, LineBuffers& buffers) {
  const auto length = static_cast<FriBidiStrIndex>(end - begin);
  // FriBidi's characters are of another type than char32_t: copied, not cast.
  buffers.logical.assign(layout.logical.begin() + static_cast<std::ptrdiff_t>(begin),
                         layout.logical.begin() + static_cast<std::ptrdiff_t>(end));
  const FriBidiChar* logical = buffers.logical.data();

  buffers.types.resize(end - begin);
  fribidi_get_bidi_types(logical, length, buffers.types.data());
  bool has_right_to_left_letter = false;
  for (std::size_t i = 0; i < end - begin; ++i) {
    buffers.types[i] = corrected_type(logical[i], buffers.types[i]);
    if (buffers.types[i] == FRIBIDI_TYPE_RTL || buffers.types[i] == FRIBIDI_TYPE_AL) {
      has_right_to_left_letter = true;
    }
  }
  // A Persian line reads right to left even when an emoji, a number or a
  // Latin word stands first; other lines follow their first strong letter.
  FriBidiParType direction = has_right_to_left_letter ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_ON;

  buffers.brackets.resize(end - begin);
  fribidi_get_bracket_types(logical, length, buffers.types.data(), buffers.brackets.data());
  buffers.levels.resize(end - begin);
  if (fribidi_get_par_embedding_levels_ex(buffers.types.data(), buffers.brackets.data(), length,
                                          &direction, buffers.levels.data()) == 0) {
    return false;
  }
  // The same steps and flags as fribidi_log2vis: Arabic joining and shaping
  // into presentation forms (with the lam-alef ligature), mirroring.
  constexpr FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
  buffers.shaped.assign(logical, logical + (end - begin));
  buffers.joining.resize(end - begin);
  fribidi_get_joining_types(logical, length, buffers.joining.data());
  fribidi_join_arabic(buffers.types.data(), length, buffers.levels.data(), buffers.joining.data());
  fribidi_shape(flags, buffers.levels.data(), length, buffers.joining.data(),
                buffers.shaped.data());
  buffers.shaped_logical = buffers.shaped;
  buffers.map.resize(end - begin);
  std::iota(buffers.map.begin(), buffers.map.end(), 0);
  if (fribidi_reorder_line(flags, buffers.types.data(), length, 0, direction, buffers.levels.data(),
                           buffers.shaped.data(), buffers.map.data()) == 0) {
    return false;
  }

  for (std::size_t visual = 0; visual < end - begin; ++visual) {
    const auto position = static_cast<std::size_t>(buffers.map[visual]);
    const FriBidiChar shown = buffers.shaped[visual];
    if (shown == ligature_filler && logical[position] != ligature_filler) continue;
    if (shown == non_joiner && non_joiners == NonJoiners::Drop) continue;
    VisualText::Source source{static_cast<std::uint32_t>(begin + position), 1};
    if (is_lam_alef_ligature(shown) && !is_lam_alef_ligature(logical[position])) {
      // A ligature also shows the neighbour that shaping left as filler.
      const auto is_absorbed = [&](std::size_t i) {
        return buffers.shaped_logical[i] == ligature_filler && logical[i] != ligature_filler;
      };
      if (position > 0 && is_absorbed(position - 1)) {
        source = {static_cast<std::uint32_t>(begin + position - 1), 2};
      } else if (position + 1 < end - begin && is_absorbed(position + 1)) {
        source.count = 2;
      }
    }
    layout.drawn.push_back(static_cast<char32_t>(shown));
    layout.sources.push_back(source);
  }
  return true;
}

}  // namespace

bool is_bidi_control(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
         c == 0x200F || c == 0x061C;
}

std::string without_bidi_controls(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    const utf8::Decoded decoded = utf8::decode(text, position);
    if (!decoded.is_valid || !is_bidi_control(decoded.code_point)) {
      kept.append(text.substr(position, decoded.length));
    }
    position += decoded.length;
  }
  return kept;
}

VisualText visual_layout(std::string_view logical, NonJoiners non_joiners) {
  VisualText layout;
  layout.logical.reserve(logical.size());
  for (std::size_t position = 0; position < logical.size();) {
    const utf8::Decoded decoded = utf8::decode(logical, position);
    layout.logical.push_back(decoded.code_point);
    position += decoded.length;
  }
  layout.drawn.reserve(layout.logical.size());
  layout.sources.reserve(layout.logical.size());

  LineBuffers buffers;
  const std::size_t size = layout.logical.size();
  for (std::size_t begin = 0; begin <= size;) {
    const std::size_t end = std::min(layout.logical.find(U'\n', begin), size);
    const bool fits = end - begin <= std::numeric_limits<FriBidiStrIndex>::max();
    if (end > begin && !(fits && append_visual_line(layout, begin, end, non_joiners, buffers))) {
      // Left as it is: readable still, if in the wrong order.
      for (std::size_t i = begin; i < end; ++i) {
        layout.drawn.push_back(layout.logical[i]);
        layout.sources.push_back({static_cast<std::uint32_t>(i), 1});
      }
    }
    if (end == size) break;
    layout.drawn.push_back(U'\n');
    layout.sources.push_back({static_cast<std::uint32_t>(end), 1});
    begin = end + 1;
  }
  return layout;
}

std::string visual_order(std::string_view logical, NonJoiners non_joiners) {
  const VisualText layout = visual_layout(logical, non_joiners);
  std::string out;
  out.reserve(logical.size() + logical.size() / 4);
  for (const char32_t c : layout.drawn) utf8::append(out, c);
  return out;
}

std::string logical_text_of(const VisualText& layout, std::size_t from, std::size_t to) {
  const std::size_t size = layout.logical.size();
  std::vector<bool> is_drawn(size, false);
  std::vector<bool> is_selected(size, false);
  for (std::size_t i = 0; i < layout.sources.size(); ++i) {
    const VisualText::Source& source = layout.sources[i];
    const bool is_in = i >= from && i < to;
    for (std::size_t j = source.first; j < source.first + source.count && j < size; ++j) {
      is_drawn[j] = true;
      if (is_in) is_selected[j] = true;
    }
  }
  // A character drawn by nothing is in when its drawn neighbours are.
  for (std::size_t j = 0; j < size; ++j) {
    if (is_drawn[j]) continue;
    std::size_t before = j;
    while (before > 0 && !is_drawn[before - 1]) --before;
    std::size_t after = j;
    while (after < size && !is_drawn[after]) ++after;
    const bool has_before = before > 0;
    const bool has_after = after < size;
    is_selected[j] = (has_before || has_after) && (!has_before || is_selected[before - 1]) &&
                     (!has_after || is_selected[after]);
  }
  std::string out;
  for (std::size_t j = 0; j < size; ++j) {
    if (is_selected[j]) utf8::append(out, layout.logical[j]);
  }
  return out;
}

}  // namespace tovrel::core
