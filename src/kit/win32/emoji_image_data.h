// The emoji pictures made at build time from the color emoji font by
// tools/make_emoji_images, which writes their definitions; only
// emoji_images.cpp reads them.
#pragma once

#include <cstddef>

namespace tovrel::kit::detail {

// One emoji's picture: `width` x `height` premultiplied RGBA pixels, rows top
// down.
struct EmojiImageData {
  char32_t sign;
  int width;
  int height;
  const unsigned char* rgba;
};

// Sorted by sign.
extern const EmojiImageData emoji_image_data[];
extern const std::size_t emoji_image_count;

}  // namespace tovrel::kit::detail
