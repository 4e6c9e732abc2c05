// Rounded corners as photo images: Tk on X11 draws no anti-aliased shapes,
// but shows photo pixels as they are. Each corner image holds the colors
// of the outside, the border ring and the fill already mixed by coverage,
// so it needs no transparency and looks the same over any background. The
// images are drawn straight into the rounded widget's window: a window of
// their own for each corner cost more at start than the drawing.
#include "kit/corners.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/tcl_text.h"
#include "kit/tk_bridge.h"

namespace tovrel::kit::detail {

namespace {

using Rgb = std::array<std::uint8_t, 3>;

Rgb rgb_of(RootWindow& root, const std::string& color) {
  auto& colors = root.corner_cache().colors;
  if (auto found = colors.find(color); found != colors.end()) return found->second;
  std::istringstream values(tcl_call(root.interp(), {"winfo", "rgb", ".", color}));
  int red = 0;
  int green = 0;
  int blue = 0;
  values >> red >> green >> blue;
  const Rgb rgb = {static_cast<std::uint8_t>(red >> 8), static_cast<std::uint8_t>(green >> 8),
                   static_cast<std::uint8_t>(blue >> 8)};
  colors.emplace(color, rgb);
  return rgb;
}

std::string new_image(RootWindow& root, int width, int height,
                      const std::vector<unsigned char>& rgba) {
  auto& cache = root.corner_cache();
  const std::string name = "tovrel_shape" + std::to_string(++cache.next_image);
  tcl_call(root.interp(), {"image", "create", "photo", name, "-width", width, "-height", height});
  if (!put_rgba(root.interp(), name.c_str(), rgba.data(), width, height)) {
    throw TclError(string_of(Tcl_GetObjResult(root.interp())));
  }
  return name;
}

const char* corner_suffix(Corner corner) {
  switch (corner) {
    case Corner::NorthWest:
      return "nw";
    case Corner::NorthEast:
      return "ne";
    case Corner::SouthWest:
      return "sw";
    case Corner::SouthEast:
      return "se";
  }
  return "nw";
}

std::string corner_image(RootWindow& root, Corner corner, const CornerLook& look) {
  std::string key = std::to_string(look.radius) + "|" + std::to_string(look.border_width) + "|" +
                    look.outside + "|" + look.border + "|" + look.fill + "|" +
                    corner_suffix(corner);
  auto& images = root.corner_cache().images;
  if (auto found = images.find(key); found != images.end()) return found->second;

  const int size = look.radius;
  const Rgb outside = rgb_of(root, look.outside);
  const Rgb fill = rgb_of(root, look.fill);
  const Rgb border = look.border_width > 0 ? rgb_of(root, look.border) : fill;
  const bool mirror_x = corner == Corner::NorthEast || corner == Corner::SouthEast;
  const bool mirror_y = corner == Corner::SouthWest || corner == Corner::SouthEast;
  std::vector<unsigned char> rgba(static_cast<std::size_t>(size * size * 4));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int source_x = mirror_x ? size - 1 - x : x;
      const int source_y = mirror_y ? size - 1 - y : y;
      const double shape = corner_coverage(size, size, source_x, source_y);
      const double inner = look.border_width > 0
                               ? corner_coverage(size, size - look.border_width, source_x, source_y)
                               : shape;
      auto* pixel = &rgba[static_cast<std::size_t>((y * size + x) * 4)];
      for (std::size_t channel = 0; channel < 3; ++channel) {
        const double value = outside[channel] * (1.0 - shape) + border[channel] * (shape - inner) +
                             fill[channel] * inner;
        pixel[channel] = static_cast<unsigned char>(std::lround(std::clamp(value, 0.0, 255.0)));
      }
      pixel[3] = 255;
    }
  }
  std::string name = new_image(root, size, size, rgba);
  images.emplace(std::move(key), name);
  return name;
}

}  // namespace

CornerCache::CornerCache() = default;
CornerCache::~CornerCache() = default;

double corner_coverage(int radius, double disk_radius, int x, int y) {
  // Distance of the pixel's centre from the disk's centre; one pixel of
  // soft edge across the circle gives the area coverage closely enough.
  const double dx = radius - (x + 0.5);
  const double dy = radius - (y + 0.5);
  return std::clamp(disk_radius - std::hypot(dx, dy) + 0.5, 0.0, 1.0);
}

void create_corners(RootWindow& root, const std::string& path,
                    const std::vector<std::string>& surfaces) {
  root.corner_cache().painters[path] =
      std::make_unique<CornerPainter>(root.interp(), path, surfaces);
}

void paint_corners(RootWindow& root, const std::string& path,
                   const std::array<CornerLook, 4>& looks) {
  auto& painters = root.corner_cache().painters;
  const auto found = painters.find(path);
  if (found == painters.end()) return;
  std::array<std::string, 4> images;
  for (std::size_t i = 0; i < all_corners.size(); ++i) {
    images[i] = corner_image(root, all_corners[i], looks[i]);
  }
  // The looks of one widget share their radius.
  found->second->show(images, looks[0].radius);
}

std::array<std::string, 4> corner_images(RootWindow& root, const std::string& path) {
  const auto& painters = root.corner_cache().painters;
  const auto found = painters.find(path);
  return found != painters.end() ? found->second->images() : std::array<std::string, 4>{};
}

std::string arrow_image(RootWindow& root, const std::string& color) {
  // A triangle 10 wide and 6 high at 96 DPI pointing down, sampled 4 x 4
  // per pixel.
  const int width = root.scaled(10);
  const int height = root.scaled(6);
  constexpr int samples = 4;
  const std::string key = "arrow|" + std::to_string(width) + "|" + color;
  auto& images = root.corner_cache().images;
  if (auto found = images.find(key); found != images.end()) return found->second;
  const Rgb rgb = rgb_of(root, color);
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width * height * 4));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int inside = 0;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const double px = x + (sx + 0.5) / samples;
          const double py = y + (sy + 0.5) / samples;
          // Half width of the triangle at this height.
          const double half = (width / 2.0) * (1.0 - py / height);
          if (std::abs(px - width / 2.0) <= half) ++inside;
        }
      }
      auto* pixel = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
      pixel[0] = rgb[0];
      pixel[1] = rgb[1];
      pixel[2] = rgb[2];
      pixel[3] = static_cast<unsigned char>(inside * 255 / (samples * samples));
    }
  }
  std::string name = new_image(root, width, height, rgba);
  images.emplace(key, name);
  return name;
}

}  // namespace tovrel::kit::detail
