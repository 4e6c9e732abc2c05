// A line of text in visual order, from its own text or a global Tcl
// variable whose writes it follows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kit/palette.h"
#include "kit/widget.h"

namespace tovrel::kit {

struct LabelOptions {
  std::string text;
  std::optional<Font> font;
  std::optional<ColorPair> text_color;  // none: the theme's label text
  std::string text_variable;            // a global Tcl variable shown instead of `text`
  std::string cursor;                   // such as "hand2"
};

class Label : public Widget {
 public:
  using Options = LabelOptions;
  Label(Widget& parent, std::string_view name, Options options);
  ~Label() override;
  // Sets / returns the logical text (the variable's value when bound to one).
  void set_text(std::string_view text);
  std::string text() const;
  void apply_appearance() override;

 private:
  void refresh_display();
  Options options_;
  std::string trace_command_;  // the write trace on the text variable
};

}  // namespace tovrel::kit
