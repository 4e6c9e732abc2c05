// Fuzzes the visual reordering: any bytes give well-formed UTF-8 with the
// same number of lines, no line grows (shaping only joins characters), and
// all that is drawn leads back to the whole logical text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/rtl_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tovrel::fuzz::check;
  const std::string_view logical = tovrel::fuzz::as_text(data, size);
  const std::string visual = tovrel::core::visual_order(logical);
  check(tovrel::fuzz::is_valid_utf8(visual), "the visual form is UTF-8");

  const std::vector<std::string_view> logical_lines = tovrel::fuzz::split_lines(logical);
  const std::vector<std::string_view> visual_lines = tovrel::fuzz::split_lines(visual);
  check(logical_lines.size() == visual_lines.size(), "the number of lines is kept");
  if (!tovrel::fuzz::is_valid_utf8(logical)) return 0;
  for (std::size_t i = 0; i < logical_lines.size(); ++i) {
    check(tovrel::fuzz::count_code_points(visual_lines[i]) <=
              tovrel::fuzz::count_code_points(logical_lines[i]),
          "no line gains characters");
  }
  const tovrel::core::VisualText layout = tovrel::core::visual_layout(logical);
  check(layout.sources.size() == layout.drawn.size(), "each drawn character has its source");
  check(tovrel::core::logical_text_of(layout, 0, layout.drawn.size()) == logical,
        "the whole drawing is the whole text");
  return 0;
}
