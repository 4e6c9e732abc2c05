/*
 * Builds a rounded, bordered text field: an outer frame carries the border and the corners, and a
 * flat Tk entry placed inside it takes the typing. The constructor creates both windows, lays out
 * the inner entry, sends clicks on the rim to it, and then calls apply_appearance().
 * apply_appearance() reads the current theme colors, sets them on both windows and repaints the
 * corners from the same border and fill colors.
 */
#include "kit/entry.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kit/corners.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/widget_parts.h"

namespace tovrel::kit {

// <path>: the bordered field, its corners with the border ring drawn into
// it; <path>.input: the plain Tk entry inside.

Entry::Entry(Widget& parent, std::string_view name, Options options)
    : Widget(parent.root(), &parent, name),
      options_(detail::at_scale(parent.root(), std::move(options))) {
  Tcl_Interp* interp = root().interp();
  detail::make_outer_frame(interp, path(), root().scaled(detail::field_border), options_.width,
                           options_.height, {"-cursor", "xterm"});
  // This must run before apply_appearance(): painting the corners finds nothing to draw into
  // unless the window was readied for corners here.
  if (options_.corner_radius > 0) detail::create_corners(root(), path());
  std::vector<TclWord> words = {"entry",
                                input_path(),
                                "-borderwidth",
                                0,
                                "-highlightthickness",
                                0,
                                "-relief",
                                "flat",
                                "-justify",
                                options_.justify,
                                "-insertwidth",
                                root().scaled(2),  // Tk's own 2 at 96 DPI
                                "-font",
                                root().font_spec(detail::font_or_default(root(), options_.font))};
  // With no variable named, the entry keeps its own text and no global variable is tied to it.
  if (!options_.text_variable.empty()) {
    words.emplace_back("-textvariable");
    words.emplace_back(options_.text_variable);
  }
  tcl_call(interp, words);
  // The inset is the larger of the corner radius and the scaled border plus four pixels, so the
  // text never reaches into a rounded corner or the border ring.
  const int inset = std::max(options_.corner_radius, root().scaled(detail::field_border + 4));
  // With -relwidth 1 and -width -2*inset, the entry is the outer width less one inset on each
  // side: a field 140 wide with an inset of 6 gives an entry 128 wide starting at x 6. The "w"
  // anchor at -rely 0.5 centres it vertically, and "-bordermode ignore" measures from the outer
  // edge.
  tcl_call(interp, {"place", input_path(), "-bordermode", "ignore", "-x", inset, "-rely", 0.5,
                    "-anchor", "w", "-relwidth", 1, "-width", -2 * inset});
  // A click on the rim puts the cursor into the field as well.
  const std::string focus = make_command([this](const std::vector<std::string>&) {
    tcl_call(root().interp(), {"focus", input_path()});
  });
  // The leading "+" adds this binding to any already on the frame instead of replacing them.
  tcl_call(interp, {"bind", path(), "<ButtonPress-1>", "+" + focus});
  apply_appearance();
  root().register_themed(this);
}

std::string Entry::input_path() const { return path() + ".input"; }

std::vector<std::string> Entry::event_windows() const { return {path(), input_path()}; }

void Entry::apply_appearance() {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  const ColorTheme& theme = root().theme();
  const std::string fill = window.resolve(theme.entry_fill);
  const std::string border = window.resolve(theme.entry_border);
  const std::string text = window.resolve(theme.entry_text);
  tcl_call(interp, {path(), "configure", "-background", fill, "-highlightbackground", border,
                    "-highlightcolor", border});
  tcl_call(interp,
           {input_path(), "configure", "-background", fill, "-foreground", text,
            "-insertbackground", text, "-selectbackground", window.resolve(theme.selection_fill),
            "-selectforeground", window.resolve(theme.selection_text)});
  // This matches the constructor, which readies corners only for a positive radius.
  if (options_.corner_radius > 0) {
    detail::paint_same_corners(*this, options_.corner_radius, window.scaled(detail::field_border),
                               border, fill);
  }
}

}  // namespace tovrel::kit
