#include "kit/win32/image_scaling.h"

#include <gtest/gtest.h>

#include <vector>

namespace tovrel::kit::detail {
namespace {

using Pixels = std::vector<unsigned char>;

Pixels filled(int width, int height, std::vector<unsigned char> rgba) {
  Pixels pixels;
  for (int index = 0; index < width * height; ++index)
    pixels.insert(pixels.end(), rgba.begin(), rgba.end());
  return pixels;
}

TEST(ScaledWidth, KeepsTheRatioRoundedAndAtLeastOnePixel) {
  struct Case {
    int width, height, new_height, expected;
  };
  constexpr Case cases[] = {
      {68, 64, 64, 68},                    // unchanged
      {68, 64, 20, 21},                    // 21.25
      {68, 64, 30, 32},                    // 31.875
      {136, 128, 64, 68}, {68, 64, 1, 1},  // 1.0625
      {1, 64, 20, 1},                      // 0.3125 would vanish
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " to " << c.new_height);
    EXPECT_EQ(scaled_width(c.width, c.height, c.new_height), c.expected);
  }
}

// A flat color has nothing to average: every size, down or up and at
// fractional ratios, gives exactly that color.
TEST(ScaleByArea, FlatColorStaysFlatAtEverySize) {
  const std::vector<unsigned char> color = {100, 50, 25, 200};
  const Pixels source = filled(68, 64, color);
  struct Size {
    int width, height;
  };
  constexpr Size sizes[] = {{21, 20}, {68, 64}, {7, 5}, {1, 1}, {100, 90}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    const Pixels scaled = scale_by_area(source, 68, 64, size.width, size.height);
    ASSERT_EQ(scaled.size(), static_cast<std::size_t>(size.width * size.height * 4));
    EXPECT_EQ(scaled, filled(size.width, size.height, color));
  }
}

// Three pixels to two: the first new pixel covers source 0 and half of 1,
// the second the other half of 1 and source 2.
TEST(ScaleByArea, PartlyCoveredPixelsCountByTheirShare) {
  const Pixels source = {0, 0, 0, 0, 0, 0, 0, 90, 0, 0, 0, 180};
  // (0 + 90 / 2) / 1.5 = 30 and (90 / 2 + 180) / 1.5 = 150.
  EXPECT_EQ(scale_by_area(source, 3, 1, 2, 1), (Pixels{0, 0, 0, 30, 0, 0, 0, 150}));
}

// Opaque white beside clear pixels averages to half-covered white, not to
// gray: premultiplied averaging, then straight alpha for Tk.
TEST(ScaleByArea, EdgesKeepTheirColorAndAlphaStaysInRange) {
  const Pixels checkerboard = {255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255};
  const Pixels scaled = scale_by_area(checkerboard, 2, 2, 1, 1);
  EXPECT_EQ(scaled, (Pixels{128, 128, 128, 128}));
  EXPECT_EQ(unpremultiplied(scaled), (Pixels{255, 255, 255, 128}));
}

TEST(ScaleByArea, BadSizesGiveNothing) {
  const Pixels source = filled(4, 4, {1, 2, 3, 4});
  EXPECT_TRUE(scale_by_area(source, 4, 4, 0, 2).empty());
  EXPECT_TRUE(scale_by_area(source, 4, 4, 2, -1).empty());
  EXPECT_TRUE(scale_by_area(source, 5, 4, 2, 2).empty());  // source too short
}

TEST(Unpremultiplied, DividesByAlphaRoundedAndClearsTransparentPixels) {
  const Pixels premultiplied = {64,  32, 0,  128,   // half covered
                                1,   0,  0,  3,     // 85, rounded
                                9,   9,  9,  0,     // no coverage
                                255, 0,  10, 255};  // opaque: as it is
  EXPECT_EQ(unpremultiplied(premultiplied),
            (Pixels{128, 64, 0, 128, 85, 0, 0, 3, 0, 0, 0, 0, 255, 0, 10, 255}));
}

}  // namespace
}  // namespace tovrel::kit::detail
