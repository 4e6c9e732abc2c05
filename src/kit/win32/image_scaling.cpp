/*
 * Both passes of scale_by_area use taps_for, which lists for each new pixel along one axis the
 * source pixels it overlaps and their shares. The first pass averages each source row into a
 * buffer of doubles that is new_width wide and height tall. The second averages that buffer's
 * columns into the new height, so rounding to bytes happens once, at the end. unpremultiplied is a
 * separate step that turns the result into straight alpha.
 */
#include "kit/win32/image_scaling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tovrel::kit::detail {

namespace {

// The source pixels one new pixel covers along one axis, with the share of
// each; the shares of one new pixel add up to 1.
struct Tap {
  std::size_t source;
  double weight;
};

// Worked example: size 3, new_size 2 gives step 1.5; new pixel 0 spans [0, 1.5) and takes source 0
// at 2/3 and source 1 at 1/3, and new pixel 1 takes source 1 at 1/3 and source 2 at 2/3.
std::vector<std::vector<Tap>> taps_for(int size, int new_size) {
  std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(new_size));
  const double step = static_cast<double>(size) / new_size;
  for (int index = 0; index < new_size; ++index) {
    const double begin = index * step;
    const double end = (index + 1) * step;
    auto& own = taps[static_cast<std::size_t>(index)];
    // Starts at the source pixel holding `begin`; `source < size` keeps a floating `end` slightly
    // past the image from reaching beyond it.
    for (int source = static_cast<int>(begin); source < size && source < end; ++source) {
      const double overlap = std::min<double>(source + 1, end) - std::max<double>(source, begin);
      if (overlap > 0) own.push_back({static_cast<std::size_t>(source), overlap / step});
    }
  }
  return taps;
}

unsigned char to_byte(double value) {
  // The weighted sums can stray just outside 0..255 in floating point, so they are rounded to
  // nearest and clamped.
  return static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

int scaled_width(int width, int height, int new_height) {
  // A height of 0 or less would divide by zero, so it yields 1. Otherwise, for example, 120 x 80
  // at 20 rows gives 120 * 20 / 80 = 30.
  if (height <= 0) return 1;
  return std::max(1,
                  static_cast<int>(std::lround(static_cast<double>(width) * new_height / height)));
}

std::vector<unsigned char> scale_by_area(const std::vector<unsigned char>& rgba, int width,
                                         int height, int new_width, int new_height) {
  if (width <= 0 || height <= 0 || new_width <= 0 || new_height <= 0) return {};
  const auto source_width = static_cast<std::size_t>(width);
  const auto source_height = static_cast<std::size_t>(height);
  const auto target_width = static_cast<std::size_t>(new_width);
  const auto target_height = static_cast<std::size_t>(new_height);
  if (rgba.size() < source_width * source_height * 4) return {};

  // Rows first, then columns: each pass averages along one axis only.
  const auto columns = taps_for(width, new_width);
  std::vector<double> narrowed(target_width * source_height * 4, 0.0);
  for (std::size_t y = 0; y < source_height; ++y) {
    for (std::size_t x = 0; x < target_width; ++x) {
      double* out = &narrowed[(y * target_width + x) * 4];
      for (const Tap& tap : columns[x]) {
        const unsigned char* in = &rgba[(y * source_width + tap.source) * 4];
        for (std::size_t channel = 0; channel < 4; ++channel)
          out[channel] += in[channel] * tap.weight;
      }
    }
  }
  const auto rows = taps_for(height, new_height);
  std::vector<unsigned char> scaled(target_width * target_height * 4);
  for (std::size_t y = 0; y < target_height; ++y) {
    for (std::size_t x = 0; x < target_width; ++x) {
      double sum[4] = {0, 0, 0, 0};
      for (const Tap& tap : rows[y]) {
        const double* in = &narrowed[(tap.source * target_width + x) * 4];
        for (std::size_t channel = 0; channel < 4; ++channel)
          sum[channel] += in[channel] * tap.weight;
      }
      unsigned char* out = &scaled[(y * target_width + x) * 4];
      for (std::size_t channel = 0; channel < 4; ++channel) out[channel] = to_byte(sum[channel]);
    }
  }
  return scaled;
}

std::vector<unsigned char> unpremultiplied(std::vector<unsigned char> rgba) {
  for (std::size_t at = 0; at + 3 < rgba.size(); at += 4) {
    const unsigned alpha = rgba[at + 3];
    for (std::size_t channel = 0; channel < 3; ++channel) {
      // Adding alpha / 2 rounds to nearest: value 64 at alpha 128 gives (16320 + 64) / 128 = 128.
      // The cap at 255 covers a channel above its alpha.
      const unsigned value = alpha == 0 ? 0 : (rgba[at + channel] * 255u + alpha / 2) / alpha;
      rgba[at + channel] = static_cast<unsigned char>(std::min(value, 255u));
    }
  }
  return rgba;
}

}  // namespace tovrel::kit::detail
