// Inside the kit only: rounded corners and the drop-down arrow as
// anti-aliased photo images, made once per root window and shared by all its
// widgets. corners.cpp draws them; tk_bridge's CornerPainter shows them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tovrel::kit {

class RootWindow;

namespace detail {

class CornerPainter;

enum class Corner { NorthWest, NorthEast, SouthWest, SouthEast };
inline constexpr std::array<Corner, 4> all_corners = {Corner::NorthWest, Corner::NorthEast,
                                                      Corner::SouthWest, Corner::SouthEast};

// The colors of one rounded corner: what lies outside the shape, the border
// ring (when border_width > 0) and the fill inside. The radius and the width
// are as shown, at the display's scale: the image is drawn at that size
// rather than stretched.
struct CornerLook {
  int radius = 0;
  int border_width = 0;
  std::string outside;
  std::string border;
  std::string fill;
};

// Images made once per root window and shared by all its widgets.
struct CornerCache {
  CornerCache();
  ~CornerCache();
  std::map<std::string, std::string> images;                       // look key -> image name
  std::map<std::string, std::array<std::uint8_t, 3>> colors;       // color -> RGB
  std::map<std::string, std::unique_ptr<CornerPainter>> painters;  // by window path
  int next_image = 0;
};

// Coverage of the pixel (x, y) of a north-west corner image of `radius` by a
// disk of `disk_radius` that shares the corner's centre; 0 outside, 1 inside.
double corner_coverage(int radius, double disk_radius, int x, int y);

// Gets the window `path` ready to show rounded corners, drawn into it and
// into its children `surfaces` where those lie over a corner; the window's
// other children lie on top of the corners.
void create_corners(RootWindow& root, const std::string& path,
                    const std::vector<std::string>& surfaces = {});
// Shows `looks` (north-west, north-east, south-west, south-east) in the
// corners of `path`; call it after every change that makes Tk redraw the
// window or a surface.
void paint_corners(RootWindow& root, const std::string& path,
                   const std::array<CornerLook, 4>& looks);
// The photo images shown in the corners of `path`, in the order of
// paint_corners(); empty names when it has none.
std::array<std::string, 4> corner_images(RootWindow& root, const std::string& path);

// A small anti-aliased downward triangle of `color` on transparency, at the
// root's scale.
std::string arrow_image(RootWindow& root, const std::string& color);

}  // namespace detail
}  // namespace tovrel::kit
