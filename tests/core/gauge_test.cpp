/*
 * Checks layout_gauge and gauge_bar_color against hand-worked cases of canvas width, display scale
 * and value. The gauge spans the values 8 to 13 across the width and is shifted right by 8 pixels
 * times the scale. It has one bar color per column, running from green through yellow to red.
 * Values are clamped to the range before the indicator and the texts are placed.
 */
#include "core/gauge.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace tovrel::core {
namespace {

// Label i stands at 8·scale plus i fifths of the width, truncated: width 7 has fifths 1.4, 2.8,
// 4.2 and 5.6, so the labels stand at 8, 9, 10, 12 and 13.
TEST(LayoutGauge, ScaleNumbersStandAtFifthsOfTheWidth) {
  struct Case {
    int width;
    double scale;
    std::array<int, 5> xs;
    int y;
  };
  constexpr Case cases[] = {
      {450, 1, {8, 98, 188, 278, 368}, 15},
      {400, 1, {8, 88, 168, 248, 328}, 15},
      {7, 1, {8, 9, 10, 12, 13}, 15},  // 1.4, 2.8, 4.2 and 5.6 truncate
      // The shift of 8 and the height of 15 at the display's scale.
      {675, 1.5, {12, 147, 282, 417, 552}, 23},  // 22.5 rounds up
      {900, 2, {16, 196, 376, 556, 736}, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " at " + std::to_string(c.scale));
    const GaugeLayout layout = layout_gauge(c.width, 10, c.scale);
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(layout.scale_numbers[i].x, c.xs[i]);
      EXPECT_EQ(layout.scale_numbers[i].y, c.y);
      EXPECT_EQ(layout.scale_numbers[i].text, std::to_string(8 + i));
    }
  }
}

// Column 1 of 4 is a quarter along, so red is half of 255 truncated, 0x7f. The middle column is
// pure yellow, and past it green falls, down to 0x01 at column 449 of 450.
TEST(GaugeBarColor, RunsFromGreenThroughYellowTowardsRed) {
  struct Case {
    int column;
    int width;
    const char* color;
  };
  constexpr Case cases[] = {
      {0, 450, "#00ff00"},   {224, 450, "#fdff00"}, {225, 450, "#ffff00"},
      {226, 450, "#fffd00"}, {449, 450, "#ff0100"}, {509, 510, "#ff0000"},
      {0, 2, "#00ff00"},     {1, 2, "#ffff00"},     {1, 4, "#7fff00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << " of " << c.width);
    EXPECT_EQ(gauge_bar_color(c.column, c.width), c.color);
  }
}

TEST(LayoutGauge, OneColorPerColumn) {
  const GaugeLayout layout = layout_gauge(450, 10);
  ASSERT_EQ(layout.bar_colors.size(), 450U);
  EXPECT_EQ(layout.bar_colors[0], "#00ff00");
  EXPECT_EQ(layout.bar_colors[225], "#ffff00");
  EXPECT_EQ(layout.bar_colors[449], "#ff0100");
  EXPECT_EQ(layout_gauge(2, 10).bar_colors, (std::vector<std::string>{"#00ff00", "#ffff00"}));
}

// Widths of 1 or less fall back to 450 times the scale, so the colors and the indicator (8 + 450)
// use that width too.
TEST(LayoutGauge, UnlaidCanvasIsDrawn450Wide) {
  for (const int width : {1, 0, -20}) {
    SCOPED_TRACE(width);
    const GaugeLayout layout = layout_gauge(width, 13);
    EXPECT_EQ(layout.width, 450);
    EXPECT_EQ(layout.bar_colors.size(), 450U);
    EXPECT_EQ(layout.indicator_x, 458);
  }
  EXPECT_EQ(layout_gauge(1, 13, 2).width, 900);  // at the display's scale
}

// The indicator stands at 8 plus (clamped − 8)/5 of the width, truncated: 9.76 gives 158.4, so
// 166. NaN clamps to 13 and -inf to 8; 12.999 keeps position 457 while its text rounds to 13.00.
TEST(LayoutGauge, IndicatorFollowsTheClampedValue) {
  struct Case {
    int width;
    double value;
    double clamped;
    int indicator_x;
    const char* value_text;
  };
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr Case cases[] = {
      {450, 9.76, 9.76, 166, "9.76"},  // pos 158.4 truncates to 158
      {450, 7, 8, 8, "8.00"},         {450, 8, 8, 8, "8.00"},
      {450, -inf, 8, 8, "8.00"},      {450, 14.2, 13, 458, "13.00"},
      {450, 13, 13, 458, "13.00"},    {450, nan, 13, 458, "13.00"},
      {450, inf, 13, 458, "13.00"},   {450, 12.999, 12.999, 457, "13.00"},
      {400, 14.2, 13, 408, "13.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " at " << c.width);
    const GaugeLayout layout = layout_gauge(c.width, c.value);
    EXPECT_EQ(layout.clamped_value, c.clamped);
    EXPECT_EQ(layout.indicator_x, c.indicator_x);
    EXPECT_EQ(layout.value_text, c.value_text);
  }
  // The shift at the display's scale: pos 237.6 truncates to 237, and 12 more.
  EXPECT_EQ(layout_gauge(675, 9.76, 1.5).indicator_x, 249);
}

// NaN shows the clamped 13.00 between the two fixed end labels.
TEST(LayoutGauge, StatusLineRepeatsTheValueBetweenTheEnds) {
  EXPECT_EQ(layout_gauge(450, 9.76).status_text,
            "حباب کم          ضریب سکه امامی به آبشده: 9.76          حباب زیاد");
  EXPECT_EQ(layout_gauge(450, std::numeric_limits<double>::quiet_NaN()).status_text,
            "حباب کم          ضریب سکه امامی به آبشده: 13.00          حباب زیاد");
}

}  // namespace
}  // namespace tovrel::core
