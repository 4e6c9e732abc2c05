// A plain frame: the theme's frame fill (a shade deeper inside another
// default frame), a fill of its own, or none; optionally rounded.
#pragma once

#include <optional>
#include <string_view>

#include "kit/palette.h"
#include "kit/widget.h"

namespace tovrel::kit {

struct FrameOptions {
  std::optional<ColorPair> fill;  // none: the theme's default frame fill
  bool transparent = false;       // paints nothing; the parent's fill shows through
  int corner_radius = 0;
};

class Frame : public Widget {
 public:
  using Options = FrameOptions;
  Frame(Widget& parent, std::string_view name, Options options);
  ColorPair background() const override;
  void apply_appearance() override;

 private:
  struct Impl;
  Options options_;
  ColorPair fill_;
};

}  // namespace tovrel::kit
