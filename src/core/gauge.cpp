/*
 * Builds the bubble gauge's drawing for one canvas width and value. layout_gauge asks
 * gauge_bar_color for each pixel column, places the scale numbers 8 to 12, clamps the value to
 * 8..13 to place the indicator, and assembles the status line. Fixed offsets and heights are
 * 96-DPI pixels multiplied by the display scale.
 */
#include "core/gauge.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "core/numbers.h"
#include "core/texts.h"

namespace tovrel::core {

namespace {

constexpr int fallback_width = 450;
constexpr double min_range = 8;
constexpr double max_range = 13;
constexpr int adjust_value = 8;
constexpr double color_midpoint = 0.5;
constexpr double full_channel = 255;

// Truncation toward zero, as the gauge's arithmetic specifies.
int truncate(double value) { return static_cast<int>(value); }

}  // namespace

// Green rises into yellow, then red falls away. For width 450: column 0 gives "#00ff00", column
// 112 gives red 126 ("#7eff00"), column 225 gives "#ffff00", and column 449 gives green 1
// ("#ff0100").
std::string gauge_bar_color(int column, int width) {
  const double ratio = static_cast<double>(column) / static_cast<double>(width);
  int red = 255;
  int green = 255;
  if (ratio < color_midpoint) {
    red = truncate((2 * ratio) * full_channel);
  } else {
    green = truncate((1 - 2 * (ratio - color_midpoint)) * full_channel);
  }
  // Masking to 0xFF keeps each channel at two hex digits, so seven characters plus the terminator
  // fit in 8 bytes.
  std::array<char, 8> color{};
  std::snprintf(color.data(), color.size(), "#%02x%02x00", static_cast<unsigned>(red) & 0xFFU,
                static_cast<unsigned>(green) & 0xFFU);
  return color.data();
}

GaugeLayout layout_gauge(int canvas_width, double value, double scale) {
  const auto scaled = [scale](int pixels) { return static_cast<int>(std::lround(pixels * scale)); };
  GaugeLayout layout;
  // A canvas that reports 1 pixel or less falls back to 450 scaled, for example 675 at scale 1.5.
  layout.width = canvas_width <= 1 ? scaled(fallback_width) : canvas_width;
  const double width = layout.width;
  const int shift = scaled(adjust_value);

  layout.bar_colors.reserve(static_cast<std::size_t>(layout.width));
  for (int column = 0; column < layout.width; ++column) {
    layout.bar_colors.push_back(gauge_bar_color(column, layout.width));
  }

  for (int num = 8; num <= 12; ++num) {
    GaugeScaleNumber& scale_number = layout.scale_numbers[static_cast<std::size_t>(num - 8)];
    // The numbers are spread evenly over 8..13, so 13 itself gets no label. For width 450, the
    // number 10 lands at 180 + 8 = 188.
    scale_number.x = truncate(((num - min_range) / (max_range - min_range)) * width) + shift;
    scale_number.y = scaled(15);
    scale_number.text = std::to_string(num);
  }

  // Written as the two tests so that NaN fails the first and becomes 13.
  double clamped = value < max_range ? value : max_range;
  clamped = clamped > min_range ? clamped : min_range;
  layout.clamped_value = clamped;
  // For a value of 9.76 and width 450, the indicator is at truncate(1.76 / 5 * 450) = 158, drawn
  // at 166. A value of 13 reaches 450 + 8.
  const int pos = truncate(((clamped - min_range) / (max_range - min_range)) * width);
  layout.indicator_x = pos + shift;
  layout.value_text = format_two_decimals(clamped);
  layout.status_text = std::string(gauge_low_end) + std::string(gauge_gap) +
                       std::string(gauge_ratio_caption) + layout.value_text +
                       std::string(gauge_gap) + std::string(gauge_high_end);
  return layout;
}

}  // namespace tovrel::core
