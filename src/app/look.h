// The main window's look in one place: the Appearance mode it opens in and
// the kit's color theme, the form's own colors by role (every color not
// named here is the theme's), its two faces with their installed look-alikes,
// and the font of each kind of text. The texts themselves are in texts.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/desktop.h"
#include "kit/palette.h"
#include "kit/root_window.h"
#include "kit/widget.h"

namespace tovrel::app::look {

// --- Appearance -----------------------------------------------------------

inline constexpr kit::Appearance initial_appearance = kit::Appearance::Dark;
inline constexpr std::string_view color_theme = "blue";

// --- Colors, light and dark -----------------------------------------------

inline const kit::ColorPair main_fill{"gray90", "gray13"};     // the main frame
inline const kit::ColorPair result_fill{"gray85", "gray20"};   // the result box
inline const kit::ColorPair rates_fill{"#2ecc71", "#27ae60"};  // the price read button
inline const kit::ColorPair rates_hover{"#27ae60", "#1e8449"};
inline const kit::ColorPair status_text{"#2c3e50", "#ecf0f1"};  // the verdict under the gauge
inline const kit::ColorPair update_text{"#27ae60", "#2ecc71"};  // the last update's time
inline const kit::ColorPair footer_text{"#3b8ed0", "#5dade2"};  // the version and maker link
inline const kit::ColorPair notice_text{"#95a5a6", "#bdc3c7"};  // the footer notice
// The gauge's scale numbers, and its indicator with the value under it. The
// bar's own colors are core's (core/gauge.h).
inline const kit::ColorPair gauge_scale{"#000000", "#ffffff"};
inline const kit::ColorPair gauge_indicator{"#e74c3c", "#ff6b6b"};

// The form's colors that the window holds from the start.
inline std::vector<kit::ColorPair> form_colors() {
  return {main_fill, result_fill, rates_fill, rates_hover, status_text, update_text, footer_text};
}

// --- Faces ----------------------------------------------------------------

// The Persian face of every text, and the face of the price figures.
inline constexpr std::string_view persian_face = "B Nazanin";
inline constexpr std::string_view figures_face = "Arial";

// Installed look-alikes, tried in order where a face is missing.
inline std::vector<kit::Identity::Fallbacks> face_fallbacks(kit::Desktop desktop) {
  if (desktop == kit::Desktop::Windows) {
    // The system's own faces with Persian letters (the kit takes none
    // without them); Arial comes with Windows.
    return {{std::string(persian_face), {"Tahoma", "Segoe UI"}}};
  }
  // Persian faces of the same Naskh style first, then broad coverage; the
  // metric twins of Arial first, then any sans serif.
  return {
      {std::string(persian_face),
       {"Nazli", "Vazirmatn", "Noto Naskh Arabic", "Noto Sans Arabic", "DejaVu Sans"}},
      {std::string(figures_face), {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"}},
  };
}

inline kit::Font persian(int size, bool bold = false) {
  return kit::Font{std::string(persian_face), size, bold};
}
inline kit::Font figures(int size, bool bold = false) {
  return kit::Font{std::string(figures_face), size, bold};
}

// --- Fonts by kind of text ------------------------------------------------
// Sizes in pixels at 96 DPI, which the kit shows at the display's scale. The
// gauge's are in points, which each platform turns into pixels at the DPI
// the scale comes from: they follow it as well, and keep the size they have
// had in the window at 96 DPI.

inline kit::Font default_font() { return persian(13); }
inline kit::Font title_font() { return persian(20, true); }
inline kit::Font section_title_font() { return persian(14, true); }
// The theme button's sign, in the color emoji face the kit picks for it.
inline kit::Font theme_sign_font() { return kit::Font{"", 16, false}; }
inline kit::Font coin_choice_font() { return persian(13); }
inline kit::Font coin_caption_font() { return persian(12); }
inline kit::Font coin_figures_font() { return figures(13, true); }
inline kit::Font rate_caption_font() { return persian(13); }
inline kit::Font rate_figures_font() { return figures(12); }
inline kit::Font action_button_font() { return persian(14, true); }
inline kit::Font result_font() { return persian(13); }
inline kit::Font status_font() { return persian(14); }
inline kit::Font footer_font() { return persian(12); }
inline kit::Font gauge_scale_font() { return persian(10, true); }
inline kit::Font gauge_value_font() { return persian(11, true); }
// Where the gauge's value is centred below its indicator, when its figures
// fit above the canvas's bottom there (in pixels at 96 DPI).
inline constexpr int gauge_value_y = 42;

}  // namespace tovrel::app::look
