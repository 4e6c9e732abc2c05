// The Tk canvas with a background that follows the Appearance mode, and the
// gauge's column drawing with its colors held.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/palette.h"
#include "kit/widget.h"

namespace tovrel::kit {

namespace detail {
class HeldResources;
}

struct CanvasOptions {
  int height = 45;
  int highlight_thickness = 0;
  std::optional<ColorPair> background;  // none: Tk's default, whatever the mode
};

// The Tk canvas; its background follows the Appearance mode. Items keep the
// colors they were drawn in until drawn again. The options are in pixels at
// 96 DPI, like every size the kit takes; the items' coordinates are the
// canvas's own pixels, at the display's scale (RootWindow::scaled).
class Canvas : public Widget {
 public:
  using Options = CanvasOptions;
  Canvas(Widget& parent, std::string_view name, Options options);
  ~Canvas() override;
  void apply_appearance() override;
  // Returns the current width in pixels as Tk reports it.
  int width() const;
  // Draws one vertical line of width 1 from `top` to `bottom` at each x from
  // 0, in colors[x]; the colors are held as hold_line_colors() holds them.
  void draw_columns(const std::vector<std::string>& colors, int top, int bottom);
  // Keeps what line items of width 1 in these colors ask Tk for (the color,
  // its graphics contexts) until the canvas is destroyed, so that deleting
  // and drawing such lines again asks the X server for nothing. Everything
  // held is released when Tk destroys the canvas (also when the user closes
  // the window), while Tk's record of it is still whole.
  void hold_line_colors(const std::vector<std::string>& colors);

 private:
  struct ColumnWords;
  std::optional<ColorPair> background_;
  std::unique_ptr<detail::HeldResources> held_;
  std::unique_ptr<ColumnWords> column_words_;
};

}  // namespace tovrel::kit
