// The rounded text box for several lines, shown line by line in visual
// order while the logical text stays what is selected and copied.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/palette.h"
#include "kit/widget.h"

namespace tovrel::kit {

struct TextBoxOptions {
  int height = 200;
  std::optional<Font> font;
  int corner_radius = 6;
  std::optional<ColorPair> fill;  // none: the theme's text box fill
  bool wrap = false;
};

// A text box whose content is shown line by line in visual order. What the
// user selects and copies (Ctrl+C, or the PRIMARY selection) is the logical
// text behind the selected characters, not the drawn forms. Tab and
// Shift+Tab stop at it and pass on, showing a focus ring; Ctrl+A selects all.
class TextBox : public Widget {
 public:
  using Options = TextBoxOptions;
  TextBox(Widget& parent, std::string_view name, Options options);
  ~TextBox() override;
  // Tk path of the plain text widget inside.
  std::string text_path() const;
  // "normal" or "disabled"; while disabled nothing changes the content.
  void set_state(std::string_view state);
  // The Tk text operations, with the indices "1.0" and "end".
  void delete_text(std::string_view from, std::string_view to);
  // Inserts at "1.0" (the start) or anywhere else (the end). The whole
  // content is drawn anew, since a line's visual order depends on all of
  // it: tags are to be added after the insertions.
  void insert(std::string_view index, std::string_view logical_text);
  void tag_add(std::string_view tag, std::string_view from, std::string_view to);
  void tag_configure_justify(std::string_view tag, std::string_view justify);
  // Returns the logical content (what was inserted, not what is drawn).
  std::string get() const { return logical_; }
  // Returns the logical text behind the selected characters, without the
  // line feed Tk keeps after the last line; empty when nothing is selected.
  std::string selected_text() const;
  void apply_appearance() override;

 private:
  // Puts the logical selection on the clipboard, as Tk's <<Copy>> would
  // put the drawn one.
  void copy_selection();
  Options options_;
  std::string logical_;
  bool is_normal_ = true;  // the Tk text's state
  // What the system keeps of the drawn text, and the selection's server.
  struct Drawn;
  std::unique_ptr<Drawn> drawn_;
};

}  // namespace tovrel::kit
