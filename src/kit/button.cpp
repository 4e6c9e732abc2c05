#include "kit/button.h"

#include <string>
#include <vector>

#include "kit/corners.h"
#include "kit/platform.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/widget_parts.h"

namespace tovrel::kit {

// <path>: a frame of the fill color and fixed size, the rounded corners drawn
// into it; <path>.text: the label centred on it.

Button::Button(Widget& parent, std::string_view name, Options options)
    : Widget(parent.root(), &parent, name),
      options_(detail::at_scale(parent.root(), std::move(options))) {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  // The frame's highlight draws the straight edges of the focus ring; the
  // corner images draw its rounded parts.
  detail::make_outer_frame(interp, path(), window.scaled(detail::focus_ring_width), options_.width,
                           options_.height, {"-cursor", "hand2", "-takefocus", 1});
  if (options_.corner_radius > 0) detail::create_corners(window, path());
  const std::string image = text_image();
  tcl_call(interp, {"label", path() + ".text", "-borderwidth", 0, "-highlightthickness", 0, "-padx",
                    0, "-pady", 0, "-cursor", "hand2", "-font", font_for_text(), "-text",
                    image.empty() ? window.display_text(options_.text) : "", "-image", image});
  tcl_call(interp, {"place", path() + ".text", "-relx", 0.5, "-rely", 0.5, "-anchor", "center"});

  bind_hover([this](bool is_over) { set_hovered(is_over); });
  const std::string release =
      make_command([this](const std::vector<std::string>& args) { on_release(args); });
  for (const auto& window_path : event_windows()) {
    tcl_call(interp, {"bind", window_path, "<ButtonRelease-1>", "+" + release + " %X %Y"});
  }
  const std::string press = make_command([this](const std::vector<std::string>&) { invoke(); });
  for (const char* key : detail::activation_keys) tcl_call(interp, {"bind", path(), key, press});
  const std::string focus_in = make_command([this](const std::vector<std::string>& args) {
    if (detail::is_own_focus_change(args)) set_focused(true);
  });
  const std::string focus_out = make_command([this](const std::vector<std::string>& args) {
    if (detail::is_own_focus_change(args)) set_focused(false);
  });
  tcl_call(interp, {"bind", path(), "<FocusIn>", "+" + focus_in + " %d"});
  tcl_call(interp, {"bind", path(), "<FocusOut>", "+" + focus_out + " %d"});
  apply_appearance();
  window.register_themed(this);
}

void Button::set_text(std::string_view text) {
  options_.text = std::string(text);
  show_text();
}

std::string Button::text_image() const {
  // A lone emoji, as on the theme button, is drawn from its image where the
  // system draws no color emoji.
  return detail::lone_emoji_image(
      root(), options_.text, root().scaled(detail::font_or_default(root(), options_.font).size));
}

void Button::show_text() {
  RootWindow& window = root();
  const std::string image = text_image();
  tcl_call(window.interp(),
           {path() + ".text", "configure", "-font", font_for_text(), "-text",
            image.empty() ? window.display_text(options_.text) : "", "-image", image});
}

std::string Button::font_for_text() const {
  // A sign that asks for its emoji form (U+FE0F), such as the sun, has a plain
  // glyph in the Persian faces; without a family of its own the button draws
  // it from the color emoji face instead.
  Font font = detail::font_or_default(root(), options_.font);
  const bool family_given = options_.font.has_value() && !options_.font->family.empty();
  if (!family_given && options_.text.find("\uFE0F") != std::string::npos) {
    font.family = "Noto Color Emoji";
  }
  return root().font_spec(font);
}

std::string Button::text() const { return options_.text; }

void Button::invoke() {
  if (options_.command) options_.command();
}

std::vector<std::string> Button::event_windows() const { return {path(), path() + ".text"}; }

void Button::on_release(const std::vector<std::string>& pointer) {
  // The release goes to the window pressed; it clicks only over the button.
  if (pointer.size() != 2) return;
  Tcl_Interp* interp = root().interp();
  const int x = std::stoi(pointer[0]);
  const int y = std::stoi(pointer[1]);
  const int left = tcl_call_int(interp, {"winfo", "rootx", path()});
  const int top = tcl_call_int(interp, {"winfo", "rooty", path()});
  const int width = tcl_call_int(interp, {"winfo", "width", path()});
  const int height = tcl_call_int(interp, {"winfo", "height", path()});
  if (x >= left && x < left + width && y >= top && y < top + height) invoke();
}

void Button::set_hovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  paint();
}

void Button::set_focused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  paint();
}

void Button::paint() {
  RootWindow& window = root();
  const ColorTheme& theme = root().theme();
  const std::string color = window.resolve(hovered_ ? options_.hover.value_or(theme.button_hover)
                                                    : options_.fill.value_or(theme.button_fill));
  const std::string ring = window.resolve(theme.focus_ring);
  // Without the focus the highlight takes the fill's color and is not seen.
  tcl_call(window.interp(), {path(), "configure", "-background", color, "-highlightbackground",
                             color, "-highlightcolor", ring});
  tcl_call(window.interp(), {path() + ".text", "configure", "-background", color});
  if (options_.corner_radius > 0) {
    const int ring_width = focused_ ? window.scaled(detail::focus_ring_width) : 0;
    detail::paint_same_corners(*this, options_.corner_radius, ring_width, focused_ ? ring : "",
                               color);
  }
}

void Button::apply_appearance() {
  const ColorTheme& theme = root().theme();
  tcl_call(root().interp(),
           {path() + ".text", "configure", "-foreground", root().resolve(theme.button_text)});
  paint();
}

}  // namespace tovrel::kit
