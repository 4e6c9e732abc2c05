// The rounded, bordered text field over a plain Tk entry bound to a global
// Tcl variable.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/widget.h"

namespace tovrel::kit {

struct EntryOptions {
  std::string text_variable;  // a global Tcl variable
  int width = 140;
  int height = 28;
  std::string justify = "center";
  std::optional<Font> font;
  int corner_radius = 6;
};

class Entry : public Widget {
 public:
  using Options = EntryOptions;
  Entry(Widget& parent, std::string_view name, Options options);
  // Tk path of the plain entry inside, where the user types.
  std::string input_path() const;
  void apply_appearance() override;

 protected:
  // The field and the entry inside, which has the keys while the user types.
  std::vector<std::string> event_windows() const override;

 private:
  Options options_;
};

}  // namespace tovrel::kit
