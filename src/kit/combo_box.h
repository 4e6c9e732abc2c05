// The read-only combo box: a bordered field showing the value, a drop-down
// button, and a list of the values right-aligned as a Persian reader expects.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/palette.h"
#include "kit/widget.h"

namespace tovrel::kit {

struct ComboBoxOptions {
  std::vector<std::string> values;
  int height = 28;
  int width = 140;
  std::optional<Font> font;
  std::optional<Font> dropdown_font;
  int corner_radius = 6;
  std::optional<ColorPair> button_color;
  std::optional<ColorPair> button_hover;
  // Runs after every pick from the list, also of the value already shown,
  // with the picked value; never when the program sets the value.
  std::function<void(const std::string&)> command;
};

// A read-only combo box: the value changes only by a pick or by set(). It
// takes the keyboard focus with Tab, shows a ring for its border while it has
// it, and Space, Return or Down open its list (where the arrow keys and
// Return pick).
class ComboBox : public Widget {
 public:
  using Options = ComboBoxOptions;
  ComboBox(Widget& parent, std::string_view name, Options options);
  void set(std::string_view value);
  std::string get() const { return value_; }
  // Does what a pick of `value` from the list does: sets it, runs the command.
  void pick(std::string_view value);
  // Tk path of the drop-down menu (its entries are the shaped values).
  std::string menu_path() const;
  void apply_appearance() override;

 protected:
  std::vector<std::string> event_windows() const override;

 private:
  void paint();
  void post_menu();
  Options options_;
  std::string value_;
  bool hovered_ = false;
  bool focused_ = false;
  std::vector<std::string> spacers_;  // blank photo images that right-align the list
};

}  // namespace tovrel::kit
