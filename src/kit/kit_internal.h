// Shared inside the kit only: the UTF-8 crossing into Tcl's own encoding,
// the registry of live root windows, the rounded-corner images and the
// defaults the widgets fall back on. The app includes none of this.
#pragma once

#include <tcl.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/palette.h"
#include "kit/root_window.h"
#include "kit/tk_bridge.h"
#include "kit/widgets.h"

namespace tovrel::kit {

class RootWindow;

namespace detail {

// Makes Tcl ready for encodings and interpreters; safe to call often.
void ensure_tcl_started();

#ifndef _WIN32
// Loads fontconfig's configuration and caches, which Tk's first font would
// otherwise load; thread-safe.
void load_font_configuration();
#endif

#ifdef _WIN32
// Has Tk draw each run of text in the order given, without GDI's own
// reordering, from the next font Tk loads on; returns whether it does. Safe
// to call often.
bool draw_tk_text_in_given_order();
#endif

// Returns a new (unreferenced) Tcl string object holding `utf8`; 4-byte
// sequences, NUL bytes and invalid bytes become what Tcl expects inside.
Tcl_Obj* new_string_object(std::string_view utf8);
// Returns the text of `object` in standard UTF-8.
std::string string_of(Tcl_Obj* object);

// Root windows alive now, for the program-wide Appearance switch.
void register_root(RootWindow* root);
void unregister_root(RootWindow* root);
const std::vector<RootWindow*>& live_roots();

// The family the kit uses when a Font names none.

enum class Corner { NorthWest, NorthEast, SouthWest, SouthEast };
inline constexpr std::array<Corner, 4> all_corners = {Corner::NorthWest, Corner::NorthEast,
                                                      Corner::SouthWest, Corner::SouthEast};

// The colors of one rounded corner: what lies outside the shape, the border
// ring (when border_width > 0) and the fill inside.
struct CornerLook {
  int radius = 0;
  int border_width = 0;
  std::string outside;
  std::string border;
  std::string fill;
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

// A small anti-aliased downward triangle of `color` on transparency.
std::string arrow_image(RootWindow& root, const std::string& color);

}  // namespace detail

// Images made once per root window and shared by all its widgets.
struct RootWindow::CornerCache {
  std::map<std::string, std::string> images;                               // look key -> image name
  std::map<std::string, std::array<std::uint8_t, 3>> colors;               // color -> RGB
  std::map<std::string, std::unique_ptr<detail::CornerPainter>> painters;  // by window path
  int next_image = 0;
};

}  // namespace tovrel::kit
