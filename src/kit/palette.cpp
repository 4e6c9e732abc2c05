#include "kit/palette.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace tovrel::kit {

namespace {

// Blue accents on neutral grays: the window a shade lighter than the form's
// main frame in light mode and a shade darker in dark mode, sections one
// step further from the window, text fields brightest (light) or sunk (dark).
const ColorTheme blue_theme = {
    .window_fill = {"gray92", "gray14"},
    .frame_fill = {"gray86", "gray17"},
    .frame_fill_nested = {"gray81", "gray20"},
    .label_text = {"gray10", "#DCE4EE"},
    .button_fill = {"#3b8ed0", "#1f6aa5"},
    .button_hover = {"#36719f", "#144870"},
    .button_text = {"#DCE4EE", "#DCE4EE"},
    .entry_fill = {"#F9F9FA", "#343638"},
    .entry_border = {"#979DA2", "#565B5E"},
    .entry_text = {"gray10", "#DCE4EE"},
    .combo_fill = {"#F9F9FA", "#343638"},
    .combo_border = {"#979DA2", "#565B5E"},
    .combo_text = {"gray10", "#DCE4EE"},
    .dropdown_fill = {"gray95", "gray17"},
    .dropdown_hover = {"gray75", "gray28"},
    .dropdown_text = {"gray10", "#DCE4EE"},
    .textbox_fill = {"#F9F9FA", "#1D1E1E"},
    .textbox_text = {"gray10", "#DCE4EE"},
    // Dark on the light appearance, white on the dark one: it stands out
    // from the blue and green buttons and the fields in both.
    .focus_ring = {"#1A1A1A", "#FFFFFF"},
    // White text on each selection fill reads at 4.5:1 or better: on the
    // darker blue with the focus, on a gray after it has gone (a lighter
    // blue or the default light gray would not).
    .selection_fill = {"#1f6aa5", "#1f6aa5"},
    .selection_fill_inactive = {"gray45", "gray35"},
    .selection_text = {"#FFFFFF", "#FFFFFF"},
};

}  // namespace

std::vector<std::string> colors_of(const ColorTheme& theme) {
  static constexpr std::array members = {
      &ColorTheme::window_fill,   &ColorTheme::frame_fill,     &ColorTheme::frame_fill_nested,
      &ColorTheme::label_text,    &ColorTheme::button_fill,    &ColorTheme::button_hover,
      &ColorTheme::button_text,   &ColorTheme::entry_fill,     &ColorTheme::entry_border,
      &ColorTheme::entry_text,    &ColorTheme::combo_fill,     &ColorTheme::combo_border,
      &ColorTheme::combo_text,    &ColorTheme::dropdown_fill,  &ColorTheme::dropdown_hover,
      &ColorTheme::dropdown_text, &ColorTheme::textbox_fill,   &ColorTheme::textbox_text,
      &ColorTheme::focus_ring,    &ColorTheme::selection_fill, &ColorTheme::selection_fill_inactive,
      &ColorTheme::selection_text};
  static_assert(sizeof(ColorTheme) == members.size() * sizeof(ColorPair),
                "every color of the theme is listed");
  std::vector<std::string> colors;
  for (const auto member : members) {
    for (const std::string& color : {(theme.*member).light, (theme.*member).dark}) {
      if (std::find(colors.begin(), colors.end(), color) == colors.end()) colors.push_back(color);
    }
  }
  return colors;
}

const ColorTheme& color_theme(std::string_view name) {
  if (name == "blue") return blue_theme;
  throw std::invalid_argument("unknown color theme: " + std::string(name));
}

}  // namespace tovrel::kit
