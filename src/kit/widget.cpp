/*
 * Defines the Widget base and the helpers in detail that the widget kinds share: Tk paths, padding
 * words at the root's scale, default fonts, outer frames and corner painting. A Widget keeps its
 * root, its parent and its Tk path. pack and grid turn the option enums into Tk words by indexing
 * fixed arrays. bind and bind_hover route Tk events through Tcl commands that make_command
 * creates; their names are kept so the destructor can delete them once the Tk window is destroyed.
 */
#include "kit/widget.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "kit/corners.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/tcl_text.h"
#include "kit/widget_parts.h"

namespace tovrel::kit {

namespace detail {

// A null parent means the main window ".". A child of "." becomes ".name" rather than "..name".
// Deeper children append their name, so parent ".a" with name "b" gives ".a.b".
std::string child_path(const Widget* parent, std::string_view name) {
  if (parent == nullptr) return ".";
  if (parent->path() == ".") return "." + std::string(name);
  return parent->path() + "." + std::string(name);
}

TclWord pad_word(const RootWindow& root, const Pad& pad) {
  // Each side is scaled on its own, so Pad{4, 8} becomes the two-word list of root.scaled(4) and
  // root.scaled(8).
  return TclWord(std::vector<std::string>{std::to_string(root.scaled(pad.before)),
                                          std::to_string(root.scaled(pad.after))});
}

Font font_or_default(const RootWindow& root, const std::optional<Font>& font) {
  return font.value_or(root.identity().default_font);
}

void make_outer_frame(Tcl_Interp* interp, const std::string& path, int ring_width, int width,
                      int height, std::initializer_list<TclWord> more) {
  // The fixed options come first and the `more` words are appended after them in the order given,
  // so a pair in `more` can override a fixed option.
  std::vector<TclWord> words = {
      "frame",    path,     "-borderwidth", 0,         "-highlightthickness",
      ring_width, "-width", width,          "-height", height};
  for (const TclWord& word : more) words.push_back(word);
  tcl_call(interp, words);
}

int clamped_radius(int radius, int width, int height) {
  // The cap is half the shorter side, so opposite corners can at most meet. A 120x30 widget asked
  // for radius 20 gets 15, and a negative radius gives 0.
  return std::clamp(radius, 0, std::min(width, height) / 2);
}

// Paints the four rounded corners of `widget` alike: `fill` inside a ring
// `border_width` wide in `border`, and the parent's fill outside.
void paint_same_corners(Widget& widget, int radius, int border_width, const std::string& border,
                        const std::string& fill) {
  RootWindow& window = widget.root();
  const CornerLook look{radius, border_width, window.resolve(widget.parent()->background()), border,
                        fill};
  paint_corners(window, widget.path(), {look, look, look, look});
}

// Returns the elements of the Tcl list `list`.
std::vector<std::string> split_list(const std::string& list) {
  const TclWord word(list);
  int count = 0;
  Tcl_Obj** elements = nullptr;
  std::vector<std::string> result;
  // With a null interpreter no error message is left behind; a string that does not parse as a Tcl
  // list yields an empty vector.
  if (Tcl_ListObjGetElements(nullptr, word.object(), &count, &elements) != TCL_OK) return result;
  for (int i = 0; i < count; ++i) result.push_back(string_of(elements[i]));
  return result;
}

std::size_t count_code_points(const std::string& utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    // Counts every byte that is not a UTF-8 continuation byte (bit pattern 10xxxxxx). A two-byte
    // letter adds one, and an ASCII byte adds one.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A <Leave> towards a child window of the same widget is no leaving.
bool is_leave_into_child(const std::vector<std::string>& args) {
  // The caller passes Tk's %d detail as the first argument; with no arguments this is treated as a
  // real leave.
  return !args.empty() && args[0] == "NotifyInferior";
}

// Focus events that say the window itself gained or lost the keyboard focus
// (not a child, not the pointer's window).
bool is_own_focus_change(const std::vector<std::string>& args) {
  // An empty argument list counts as the window's own change, so a binding that does not pass %d
  // still reacts.
  return args.empty() || (args[0] != "NotifyInferior" && args[0] != "NotifyPointer");
}

}  // namespace detail

using detail::child_path;
using detail::is_leave_into_child;
using detail::pad_word;

Widget::Widget(RootWindow& root, Widget* parent, std::string_view name)
    : root_(root), parent_(parent), path_(child_path(parent, name)) {}

Widget::~Widget() {
  // The main window has no parent and nothing to unregister or destroy here.
  if (parent_ == nullptr) return;  // the root window cleans up itself
  // The widget is unregistered first, so a later mode switch does not call apply_appearance on a
  // half-destroyed object.
  root_.unregister_themed(this);
  // Once the root is closing or has no interpreter, no Tk call is made at all and the commands are
  // left in place.
  if (root_.is_closing() || root_.interp() == nullptr) return;
  try {
    tcl_call(root_.interp(), {"destroy", path_});
  } catch (...) {
    // The window is gone already (the user closed the main window).
  }
  // The commands are deleted after the window, whose destruction takes its bindings with it, so no
  // binding still names a deleted command.
  for (const auto& command : commands_) Tcl_DeleteCommand(root_.interp(), command.c_str());
}

std::string Widget::make_command(
    std::function<void(const std::vector<std::string>& args)> callback) {
  // The name is unique in the interpreter under the given prefix. Storing it in commands_ ties the
  // command's life to the widget's destructor.
  std::string name = unique_command_name(root_.interp(), "tovrel::cb");
  create_command(root_.interp(), name, std::move(callback));
  commands_.push_back(name);
  return name;
}

void Widget::pack(const PackOptions& options) {
  // The arrays are indexed by the enum values, so their order must match Side and Fill; at()
  // throws for a value outside them.
  static constexpr std::array<const char*, 4> sides = {"top", "bottom", "left", "right"};
  static constexpr std::array<const char*, 4> fills = {"none", "x", "y", "both"};
  tcl_call(root_.interp(),
           {"pack", path_, "-side", sides.at(static_cast<std::size_t>(options.side)), "-fill",
            fills.at(static_cast<std::size_t>(options.fill)), "-expand", options.expand ? 1 : 0,
            "-padx", pad_word(root_, options.padx), "-pady", pad_word(root_, options.pady)});
}

void Widget::grid(const GridOptions& options) {
  // Indexed by Sticky: Centre maps to the empty string, which gives Tk no stickiness.
  static constexpr std::array<const char*, 4> stickies = {"", "ew", "e", "nsew"};
  tcl_call(root_.interp(),
           {"grid", path_, "-row", options.row, "-column", options.column, "-sticky",
            stickies.at(static_cast<std::size_t>(options.sticky)), "-padx",
            pad_word(root_, options.padx), "-pady", pad_word(root_, options.pady)});
}

void Widget::raise() { tcl_call(root_.interp(), {"raise", path_}); }

void Widget::grid_columnconfigure(int column, int weight) {
  tcl_call(root_.interp(), {"grid", "columnconfigure", path_, column, "-weight", weight});
}

void Widget::bind(std::string_view event, std::function<void()> handler) {
  // One command serves all of the widget's windows. The handler ignores the event's arguments.
  const std::string command =
      make_command([handler = std::move(handler)](const std::vector<std::string>&) { handler(); });
  for (const auto& window : event_windows()) {
    // The leading "+" appends to any bindings already on the window instead of replacing them.
    tcl_call(root_.interp(), {"bind", window, event, "+" + command});
  }
}

void Widget::bind_hover(std::function<void(bool is_over)> handler) {
  const std::string enter =
      make_command([handler](const std::vector<std::string>&) { handler(true); });
  const std::string leave = make_command([handler](const std::vector<std::string>& args) {
    if (!is_leave_into_child(args)) handler(false);
  });
  tcl_call(root_.interp(), {"bind", path_, "<Enter>", "+" + enter});
  // "%d" hands the leave command Tk's detail field, which is_leave_into_child inspects.
  tcl_call(root_.interp(), {"bind", path_, "<Leave>", "+" + leave + " %d"});
}

ColorPair Widget::background() const {
  // Walks up the parent chain until a widget overrides this; the root itself gives the theme's
  // window fill.
  return parent_ != nullptr ? parent_->background() : root_.theme().window_fill;
}

void Widget::apply_appearance() {}

}  // namespace tovrel::kit
