/*
 * Builds a Tk label whose text comes either from its options or from a global Tcl variable it
 * follows. The constructor creates the widget, then, when a variable is named, seeds that variable
 * only if it does not exist yet and adds a write trace that calls refresh_display().
 * refresh_display() hands text() to show_label_text at the scaled font size. apply_appearance()
 * takes the background from the parent and the text color from the options or the theme. The
 * destructor removes the trace again.
 */
#include "kit/label.h"

#include "kit/platform.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/tcl_text.h"
#include "kit/widget_parts.h"

namespace tovrel::kit {

Label::Label(Widget& parent, std::string_view name, Options options)
    : Widget(parent.root(), &parent, name), options_(std::move(options)) {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  std::vector<TclWord> words = {"label",
                                path(),
                                "-borderwidth",
                                0,
                                "-highlightthickness",
                                0,
                                "-pady",
                                0,  // the line height of Persian fonts is padding enough
                                "-font",
                                window.font_spec(detail::font_or_default(root(), options_.font))};
  if (!options_.cursor.empty()) {
    words.emplace_back("-cursor");
    words.emplace_back(options_.cursor);
  }
  tcl_call(interp, words);
  if (!options_.text_variable.empty()) {
    const TclWord name_word(options_.text_variable);
    // An existing value of the variable wins over options_.text. The failed lookup leaves an error
    // message in the interpreter's result, which Tcl_ResetResult clears.
    if (Tcl_ObjGetVar2(interp, name_word.object(), nullptr, TCL_GLOBAL_ONLY) == nullptr) {
      Tcl_ResetResult(interp);
      set_global_var(interp, options_.text_variable, options_.text);
    }
    // The trace command captures this, so it must be removed before the Label goes away; the
    // destructor does that.
    trace_command_ = make_command([this](const std::vector<std::string>&) { refresh_display(); });
    tcl_call(interp, {"trace", "add", "variable", options_.text_variable, "write", trace_command_});
  }
  apply_appearance();
  refresh_display();
  window.register_themed(this);
}

Label::~Label() {
  // When the root window is closing, the trace is left in place.
  if (trace_command_.empty() || root().is_closing()) return;
  try {
    tcl_call(root().interp(),
             {"trace", "remove", "variable", options_.text_variable, "write", trace_command_});
  } catch (...) {
    // The variable was unset meanwhile, which removed the trace with it.
  }
}

void Label::set_text(std::string_view text) {
  if (!options_.text_variable.empty()) {
    set_global_var(root().interp(), options_.text_variable, text);  // the trace redraws
    return;
  }
  options_.text = std::string(text);
  refresh_display();
}

std::string Label::text() const {
  if (!options_.text_variable.empty()) {
    return get_global_var(root().interp(), options_.text_variable);
  }
  return options_.text;
}

void Label::refresh_display() {
  detail::show_label_text(root(), path(), text(),
                          root().scaled(detail::font_or_default(root(), options_.font).size));
}

void Label::apply_appearance() {
  RootWindow& window = root();
  const ColorPair& text_color =
      options_.text_color ? *options_.text_color : root().theme().label_text;
  // The parent's background is used so the label shows no box of its own.
  const std::string background = window.resolve(parent()->background());
  tcl_call(window.interp(), {path(), "configure", "-background", background, "-foreground",
                             window.resolve(text_color)});
  detail::recolor_label_parts(window.interp(), path(), background);
}

}  // namespace tovrel::kit
