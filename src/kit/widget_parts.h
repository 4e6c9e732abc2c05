// Inside the kit only: what the widget files share: paths, padding, the
// fonts and corner radii the options leave open, the focus and hover events
// and the keys that press. widget.cpp defines them.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/widget.h"

namespace tovrel::kit::detail {

// Width of the border ring of entries and combo boxes, at 96 DPI.
inline constexpr int field_border = 2;
// Width of the ring that shows which widget has the keyboard focus, at 96 DPI.
inline constexpr int focus_ring_width = 2;
// The keys that press a button or open a list.
inline constexpr std::array<const char*, 3> activation_keys = {
    "<KeyPress-space>", "<KeyPress-Return>", "<KeyPress-KP_Enter>"};

// Returns the Tk path of the child `name` of `parent` ("." for the root).
std::string child_path(const Widget* parent, std::string_view name);
// Returns padding as the two-element list pack and grid take, at the
// root's scale.
TclWord pad_word(const RootWindow& root, const Pad& pad);
// Returns `font`, or the root's default font when none is given.
Font font_or_default(const RootWindow& root, const std::optional<Font>& font);
// Returns `radius` limited to what a widget of this size can show.
int clamped_radius(int radius, int width, int height);
// Makes the borderless Tk frame `path` that holds a widget's parts,
// `width` x `height` pixels with a highlight ring `ring_width` wide, and
// gives it the options `more` (name and value words) as well.
void make_outer_frame(Tcl_Interp* interp, const std::string& path, int ring_width, int width,
                      int height, std::initializer_list<TclWord> more = {});
// Returns `options` with the sizes it has (width, height, corner radius)
// at the root's scale, the radius then limited to what a widget of that
// width and height can show.
template <class Options>
Options at_scale(const RootWindow& root, Options options) {
  if constexpr (requires { options.width; }) options.width = root.scaled(options.width);
  if constexpr (requires { options.height; }) options.height = root.scaled(options.height);
  options.corner_radius = root.scaled(options.corner_radius);
  if constexpr (requires { options.width; }) {
    options.corner_radius = clamped_radius(options.corner_radius, options.width, options.height);
  }
  return options;
}
// Paints the four rounded corners of `widget` alike: `fill` inside a ring
// `border_width` wide in `border`, and the parent's fill outside; the radius
// and the width as shown, at the root's scale.
void paint_same_corners(Widget& widget, int radius, int border_width, const std::string& border,
                        const std::string& fill);
// Returns the elements of the Tcl list `list`.
std::vector<std::string> split_list(const std::string& list);
// Returns the number of characters of the UTF-8 `utf8`.
std::size_t count_code_points(const std::string& utf8);
// Whether a <Leave> goes towards a child window of the same widget, which
// is no leaving.
bool is_leave_into_child(const std::vector<std::string>& args);
// Whether focus events say the window itself gained or lost the keyboard
// focus (not a child, not the pointer's window).
bool is_own_focus_change(const std::vector<std::string>& args);

}  // namespace tovrel::kit::detail
