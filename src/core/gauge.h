// Geometry, bar colors and texts of the bubble gauge for a given canvas width
// and value. The window draws exactly what this returns, in this order, with
// the scale and indicator colors of the current appearance.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tovrel::core {

// Places are in the canvas's pixels; the fixed ones below (the shift of 8,
// the heights) are those at 96 DPI, multiplied by the display's scale.
struct GaugeScaleNumber {
  int x = 0;  // centre, already shifted by 8
  int y = 15;
  std::string text;
};

struct GaugeLayout {
  int width = 0;                        // drawing width (450 when the canvas reports <= 1)
  std::vector<std::string> bar_colors;  // one "#rrgg00" per pixel column, x = index, y 0..30
  std::array<GaugeScaleNumber, 5> scale_numbers;
  double clamped_value = 0;  // NaN and >= 13 become 13, <= 8 becomes 8
  int indicator_x = 0;       // pos + 8; the line runs y 0..30, width 3
  std::string value_text;    // two decimals, drawn at (indicator_x, 42)
  std::string status_text;   // the full status line under the canvas
};

// Returns the gauge drawing for a canvas `canvas_width` pixels wide, on a
// display of `scale` (its DPI against 96).
GaugeLayout layout_gauge(int canvas_width, double value, double scale = 1.0);

// Returns the bar color of column `column` of a bar `width` columns wide.
std::string gauge_bar_color(int column, int width);

}  // namespace tovrel::core
