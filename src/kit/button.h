// The rounded button: hover and focus colors, pressed by a click over it
// or by Space and Return while it has the focus.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/palette.h"
#include "kit/widget.h"

namespace tovrel::kit {

struct ButtonOptions {
  std::string text;
  int width = 140;
  int height = 28;
  std::optional<Font> font;
  int corner_radius = 6;
  std::optional<ColorPair> fill;   // none: the theme's button fill
  std::optional<ColorPair> hover;  // none: the theme's button hover
  std::function<void()> command;
};

// A rounded button. It takes the keyboard focus with Tab, shows a ring just
// inside its edge while it has it, and Space or Return press it.
class Button : public Widget {
 public:
  using Options = ButtonOptions;
  Button(Widget& parent, std::string_view name, Options options);
  void set_text(std::string_view text);
  std::string text() const;
  // Runs the command as a click would.
  void invoke();
  bool is_hovered() const { return hovered_; }
  bool has_focus_ring() const { return focused_; }
  void apply_appearance() override;

 protected:
  std::vector<std::string> event_windows() const override;

 private:
  void set_hovered(bool hovered);
  void set_focused(bool focused);
  void show_text();
  // The image that draws the text instead; empty when the text is drawn.
  std::string text_image() const;
  std::string font_for_text() const;
  void paint();
  void on_release(const std::vector<std::string>& pointer);
  Options options_;
  bool hovered_ = false;
  bool focused_ = false;
};

}  // namespace tovrel::kit
