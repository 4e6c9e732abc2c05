/*
 * Builds a Tk frame whose fill comes from the options, from the theme, or from the parent when it
 * is transparent, and optionally rounds its corners. apply_appearance() sets the background again
 * and repaints the corners with no border ring.
 */
#include "kit/frame.h"

#include "kit/corners.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/widget_parts.h"

namespace tovrel::kit {

Frame::Frame(Widget& parent, std::string_view name, Options options)
    : Widget(parent.root(), &parent, name),
      options_(detail::at_scale(parent.root(), std::move(options))) {
  const ColorTheme& theme = root().theme();
  if (options_.fill) {
    fill_ = *options_.fill;
  } else if (!options_.transparent) {
    // Inside a parent that shows the theme's frame fill, the frame takes the nested shade, so it
    // still stands out from its parent.
    fill_ = parent.background() == theme.frame_fill ? theme.frame_fill_nested : theme.frame_fill;
  }
  RootWindow& window = root();
  tcl_call(window.interp(), {"frame", path(), "-borderwidth", 0, "-highlightthickness", 0,
                             "-background", window.resolve(background())});
  // A transparent frame gets no corners. Its plain background was already set when the frame was
  // created.
  if (options_.corner_radius > 0 && !options_.transparent) {
    detail::create_corners(window, path());
    apply_appearance();
  }
  window.register_themed(this);
}

ColorPair Frame::background() const {
  // A transparent frame asks its parent each time, so it follows the parent's current fill.
  return options_.transparent ? parent()->background() : fill_;
}

void Frame::apply_appearance() {
  RootWindow& window = root();
  tcl_call(window.interp(), {path(), "configure", "-background", window.resolve(background())});
  if (options_.corner_radius > 0 && !options_.transparent) {
    // With a border width of zero, the corner image uses the fill for the ring, so the empty
    // border color is never read.
    detail::paint_same_corners(*this, options_.corner_radius, 0, "", window.resolve(fill_));
  }
}

}  // namespace tovrel::kit
