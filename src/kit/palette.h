// Colors for two appearances: Color pairs, the Appearance modes and the
// "blue" color theme that fills in every color the form leaves open. Which
// mode and theme a window shows is its root window's (root_window.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovrel::kit {

enum class Appearance { Light, Dark };

// A color for each appearance, as "#rrggbb" or an X11 color name.
struct ColorPair {
  std::string light;
  std::string dark;
  const std::string& for_mode(Appearance mode) const {
    return mode == Appearance::Light ? light : dark;
  }
  bool operator==(const ColorPair&) const = default;
};

// The colors a widget takes when the form gives none.
struct ColorTheme {
  ColorPair window_fill;        // the root window
  ColorPair frame_fill;         // the default frame fill
  ColorPair frame_fill_nested;  // a frame without fill inside a default-filled frame
  ColorPair label_text;
  ColorPair button_fill;
  ColorPair button_hover;
  ColorPair button_text;
  ColorPair entry_fill;
  ColorPair entry_border;
  ColorPair entry_text;
  ColorPair combo_fill;
  ColorPair combo_border;
  ColorPair combo_text;
  ColorPair dropdown_fill;
  ColorPair dropdown_hover;
  ColorPair dropdown_text;
  ColorPair textbox_fill;
  ColorPair textbox_text;
  ColorPair focus_ring;  // around (or just inside) the widget that has the keyboard focus
  // Selected text in fields and text boxes: its fill while the widget has the
  // focus and after the focus has left it, and its text on either.
  ColorPair selection_fill;
  ColorPair selection_fill_inactive;
  ColorPair selection_text;
};

// Returns every color of `theme`, both appearances, each once.
std::vector<std::string> colors_of(const ColorTheme& theme);

// Returns the theme of this name; only "blue" exists.
const ColorTheme& color_theme(std::string_view name = "blue");

}  // namespace tovrel::kit
