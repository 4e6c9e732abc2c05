/*
 * Builds a combo box from Tk frames, labels, corner images and a menu. The constructor lays out
 * the bordered field, the value label and the drop-down button, fills the menu from the option
 * values, and binds clicks, keys and focus to post_menu() and paint(). Choosing an entry runs
 * pick(), which shows the value through set() and then calls the command. paint() colors the
 * button and border from the hovered_ and focused_ flags. apply_appearance() sets the theme's
 * fills and menu colors before painting. post_menu() keeps the spacer images it makes in spacers_
 * and reuses them on later posts.
 */
#include "kit/combo_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kit/corners.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/widget_parts.h"

namespace tovrel::kit {

// <path>: the bordered field; <path>.value: the shown value, at the right
// end of the room left of the button, as the list shows it;
// <path>.button with <path>.button.arrow: the drop-down button on the right;
// <path>.menu: the drop-down list. The corners are drawn into <path> and
// <path>.button.

namespace {

// The button is as wide as the field's height less its top and bottom borders, making it square
// with the inner area, but never narrower than 16 scaled pixels.
int combo_button_width(const RootWindow& root, const ComboBoxOptions& options) {
  return std::max(options.height - 2 * root.scaled(detail::field_border), root.scaled(16));
}

}  // namespace

ComboBox::ComboBox(Widget& parent, std::string_view name, Options options)
    : Widget(parent.root(), &parent, name),
      options_(detail::at_scale(parent.root(), std::move(options))) {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  const int border = window.scaled(detail::field_border);
  // The value's left inset grows with the corner radius so that the text stays clear of the
  // rounded corner. Where scaled() leaves its argument unchanged, radius 6 gives border + max(5,
  // 6) = border + 6, and radius 12 gives border + 8.
  const int inset =
      border + std::max(options_.corner_radius / 2 + window.scaled(2), window.scaled(6));
  const int button_width = combo_button_width(window, options_);
  detail::make_outer_frame(interp, path(), border, options_.width, options_.height,
                           {"-takefocus", 1});
  tcl_call(interp, {"label", path() + ".value", "-borderwidth", 0, "-highlightthickness", 0,
                    "-padx", 0, "-pady", 0, "-anchor", "e", "-font",
                    window.font_spec(detail::font_or_default(root(), options_.font))});
  // -relwidth 1 plus a negative -width makes the label as wide as the field less the inset, the
  // button, the right border and a 4-pixel gap, so it ends just left of the button. -anchor e on
  // the label puts its text at that right end.
  tcl_call(interp, {"place", path() + ".value", "-bordermode", "ignore", "-x", inset, "-rely", 0.5,
                    "-anchor", "w", "-relwidth", 1, "-width",
                    -(inset + button_width + border + window.scaled(4))});
  detail::make_outer_frame(interp, path() + ".button", 0, button_width,
                           options_.height - 2 * border);
  // With -relx 1, -x minus the border and anchor ne, the button's top-right corner sits just
  // inside the field's right and top borders. Its height, the field's height less two borders,
  // fills the inner height.
  tcl_call(interp, {"place", path() + ".button", "-bordermode", "ignore", "-relx", 1, "-x", -border,
                    "-y", border, "-anchor", "ne"});
  tcl_call(interp, {"label", path() + ".button.arrow", "-borderwidth", 0, "-highlightthickness", 0,
                    "-padx", 0, "-pady", 0});
  tcl_call(interp,
           {"place", path() + ".button.arrow", "-relx", 0.5, "-rely", 0.5, "-anchor", "center"});
  // The drop-down button lies over the right-hand corners and shows their
  // inner part.
  if (options_.corner_radius > 0) detail::create_corners(window, path(), {path() + ".button"});

  // The menu's entries call back with their index: a value is never script.
  tcl_call(interp, {"menu", menu_path(), "-tearoff", 0, "-borderwidth", window.scaled(1), "-relief",
                    "solid", "-activeborderwidth", 0, "-font",
                    window.font_spec(detail::font_or_default(root(), options_.dropdown_font))});
  // args[0] is the index appended to each entry's command below. at() throws on a missing argument
  // or an index past the values rather than reading out of range.
  const std::string picked = make_command([this](const std::vector<std::string>& args) {
    const auto index = static_cast<std::size_t>(std::stoul(args.at(0)));
    pick(options_.values.at(index));
  });
  for (std::size_t i = 0; i < options_.values.size(); ++i) {
    tcl_call(interp,
             {menu_path(), "add", "command", "-label", window.display_text(options_.values[i]),
              "-command", picked + " " + std::to_string(i)});
  }

  const std::string post = make_command([this](const std::vector<std::string>&) { post_menu(); });
  for (const auto& window_path : event_windows()) {
    tcl_call(interp, {window_path, "configure", "-cursor", "hand2"});
    // The leading '+' adds this script next to any binding the window already has for the press,
    // instead of replacing it.
    tcl_call(interp, {"bind", window_path, "<ButtonPress-1>", "+" + post});
  }
  bind_hover([this](bool is_over) {
    hovered_ = is_over;
    paint();
  });
  // These keys are bound to the outer frame alone, so the activation keys and Down open the list
  // only while that frame has the keyboard focus.
  for (const char* key : detail::activation_keys) tcl_call(interp, {"bind", path(), key, post});
  tcl_call(interp, {"bind", path(), "<KeyPress-Down>", post});
  // %d appends the event's detail field, which is_own_focus_change() inspects. Only a change it
  // accepts updates focused_ and repaints.
  const std::string focus_in = make_command([this](const std::vector<std::string>& args) {
    if (!detail::is_own_focus_change(args)) return;
    focused_ = true;
    paint();
  });
  const std::string focus_out = make_command([this](const std::vector<std::string>& args) {
    if (!detail::is_own_focus_change(args)) return;
    focused_ = false;
    paint();
  });
  tcl_call(interp, {"bind", path(), "<FocusIn>", "+" + focus_in + " %d"});
  tcl_call(interp, {"bind", path(), "<FocusOut>", "+" + focus_out + " %d"});
  apply_appearance();
  window.register_themed(this);
}

// set() changes only the shown value. Unlike pick(), it never calls the command, and it accepts a
// value that is not among the options.
void ComboBox::set(std::string_view value) {
  value_ = std::string(value);
  tcl_call(root().interp(), {path() + ".value", "configure", "-text", root().display_text(value_)});
}

void ComboBox::pick(std::string_view value) {
  set(value);
  if (options_.command) options_.command(value_);
}

std::string ComboBox::menu_path() const { return path() + ".menu"; }

std::vector<std::string> ComboBox::event_windows() const {
  return {path(), path() + ".value", path() + ".button", path() + ".button.arrow"};
}

void ComboBox::post_menu() {
  Tcl_Interp* interp = root().interp();
  // The list is as wide as the field, each value at its right end as a
  // Persian reader expects: a blank image before the text takes up the rest.
  const int field_width = tcl_call_int(interp, {"winfo", "width", path()});
  const std::string font = tcl_call(interp, {menu_path(), "cget", "-font"});
  const int entry_margins = root().scaled(24);
  for (std::size_t i = 0; i < options_.values.size(); ++i) {
    // One photo image per entry is created on the first post and reused on later ones. Only its
    // width changes, so posting again creates no new images.
    if (spacers_.size() <= i) {
      spacers_.push_back(tcl_call(interp, {"image", "create", "photo", "-height", 1}));
    }
    const std::string label = root().display_text(options_.values[i]);
    const int text_width = tcl_call_int(interp, {"font", "measure", font, label});
    // A field 300 pixels wide, a label 80 wide and margins of 24 give a spacer 196 wide. A label
    // wider than the field less the margins gets width 1 instead of a negative width.
    tcl_call(interp, {spacers_[i], "configure", "-width",
                      std::max(1, field_width - text_width - entry_margins)});
    // -compound left draws the image before the text, which pushes the text to the entry's right
    // end.
    tcl_call(interp, {menu_path(), "entryconfigure", static_cast<int>(i), "-image", spacers_[i],
                      "-compound", "left"});
  }
  // The list opens at the field's left edge, two scaled pixels below its bottom, in screen
  // coordinates.
  const int x = tcl_call_int(interp, {"winfo", "rootx", path()});
  const int y = tcl_call_int(interp, {"winfo", "rooty", path()}) +
                tcl_call_int(interp, {"winfo", "height", path()}) + root().scaled(2);
  tcl_call(interp, {"tk_popup", menu_path(), x, y});
}

void ComboBox::paint() {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  const ColorTheme& theme = root().theme();
  // Hover changes only the drop-down button's color. The field's fill stays the theme's combo
  // fill.
  const std::string button =
      window.resolve(hovered_ ? options_.button_hover.value_or(theme.button_hover)
                              : options_.button_color.value_or(theme.button_fill));
  const std::string fill = window.resolve(theme.combo_fill);
  tcl_call(interp, {path() + ".button", "configure", "-background", button});
  tcl_call(interp, {path() + ".button.arrow", "configure", "-background", button, "-image",
                    detail::arrow_image(window, window.resolve(theme.button_text))});
  // The border is the focus ring while the box has the focus: the frame's
  // highlight on the straight edges, the corner images at the corners.
  const std::string border = window.resolve(focused_ ? theme.focus_ring : theme.combo_border);
  tcl_call(interp, {path(), "configure", "-highlightbackground", border, "-highlightcolor",
                    window.resolve(theme.focus_ring)});
  // The button covers the right-hand corners, so those corners show the button's color inside the
  // border while the left ones show the field's fill. Outside each arc is the parent's background.
  if (options_.corner_radius > 0) {
    const std::string outside = window.resolve(parent()->background());
    const int border_width = window.scaled(detail::field_border);
    const detail::CornerLook left{options_.corner_radius, border_width, outside, border, fill};
    const detail::CornerLook right{options_.corner_radius, border_width, outside, border, button};
    detail::paint_corners(window, path(), {left, right, left, right});
  }
}

// Sets the colors that paint() leaves alone (the field and value fills, the value text and the
// menu's colors), then calls paint() for the colors that depend on hover and focus.
void ComboBox::apply_appearance() {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  const ColorTheme& theme = root().theme();
  const std::string fill = window.resolve(theme.combo_fill);
  tcl_call(interp, {path(), "configure", "-background", fill});
  tcl_call(interp, {path() + ".value", "configure", "-background", fill, "-foreground",
                    window.resolve(theme.combo_text)});
  tcl_call(interp, {menu_path(), "configure", "-background", window.resolve(theme.dropdown_fill),
                    "-foreground", window.resolve(theme.dropdown_text), "-activebackground",
                    window.resolve(theme.dropdown_hover), "-activeforeground",
                    window.resolve(theme.dropdown_text)});
  paint();
}

}  // namespace tovrel::kit
