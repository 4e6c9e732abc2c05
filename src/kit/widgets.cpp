/*
 * Implements the Widget base and the themed widget kinds (frame, label, button, combo box, entry,
 * text box, canvas) as plain Tk windows driven through tcl_call. Constructors build the Tk windows
 * and bind events through commands from make_command. Most of them apply their colors once and
 * register with the root, which re-applies them on a mode switch. Hover and focus flags feed paint
 * methods that recolor fills, focus rings and the rounded corner images. Text passes through the
 * root's display_text; on Windows, drawn_pieces splits out emoji that have images. The text box
 * keeps its logical text beside the drawn one, so copying yields the logical form.
 */
#include "kit/widgets.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/rtl_text.h"
#include "core/utf8.h"
#include "kit/kit_internal.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/tk_bridge.h"
#ifdef _WIN32
#include "kit/emoji_images.h"
#endif

namespace tovrel::kit {

namespace {

// Width of the border ring of entries and combo boxes.
constexpr int field_border = 2;

// A null parent means ".". A child of "." becomes ".name"; deeper children append their name, as
// ".a" with "b" gives ".a.b".
std::string child_path(const Widget* parent, std::string_view name) {
  if (parent == nullptr) return ".";
  if (parent->path() == ".") return "." + std::string(name);
  return parent->path() + "." + std::string(name);
}

TclWord pad_word(const Pad& pad) {
  // The two values go to Tk exactly as given, with no scaling applied here.
  return TclWord(std::vector<std::string>{std::to_string(pad.before), std::to_string(pad.after)});
}

Font font_or_default(const RootWindow& root, const std::optional<Font>& font) {
  return font.value_or(root.identity().default_font);
}

int clamped_radius(int radius, int width, int height) {
  // Limited to half the shorter side: a 100x24 widget asked for radius 20 gets 12, and a negative
  // radius gives 0.
  return std::clamp(radius, 0, std::min(width, height) / 2);
}

// Paints the four rounded corners of `widget` alike: `fill` inside a ring
// `border_width` wide in `border`, and the parent's fill outside.
void paint_same_corners(Widget& widget, int radius, int border_width, const std::string& border,
                        const std::string& fill) {
  // The outside of each corner takes the parent's fill, so the rounding blends into whatever lies
  // behind the widget.
  RootWindow& window = widget.root();
  const detail::CornerLook look{radius, border_width, window.resolve(widget.parent()->background()),
                                border, fill};
  detail::paint_corners(window, widget.path(), {look, look, look, look});
}

// Returns the elements of the Tcl list `list`.
std::vector<std::string> split_list(const std::string& list) {
  const TclWord word(list);
  int count = 0;
  Tcl_Obj** elements = nullptr;
  std::vector<std::string> result;
  // A null interpreter leaves no error message; an unparsable list yields an empty vector.
  if (Tcl_ListObjGetElements(nullptr, word.object(), &count, &elements) != TCL_OK) return result;
  for (int i = 0; i < count; ++i) result.push_back(detail::string_of(elements[i]));
  return result;
}

std::size_t count_code_points(const std::string& utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    // Counts bytes that are not UTF-8 continuation bytes (10xxxxxx), so each character counts once
    // however many bytes it takes.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A <Leave> towards a child window of the same widget is no leaving.
bool is_leave_into_child(const std::vector<std::string>& args) {
  // The first argument is Tk's %d detail; no arguments count as a real leave.
  return !args.empty() && args[0] == "NotifyInferior";
}

// Focus events that say the window itself gained or lost the keyboard focus
// (not a child, not the pointer's window).
bool is_own_focus_change(const std::vector<std::string>& args) {
  // No arguments count as the window's own change, so bindings without %d still react.
  return args.empty() || (args[0] != "NotifyInferior" && args[0] != "NotifyPointer");
}

// Width of the ring that shows which widget has the keyboard focus.
constexpr int focus_ring_width = 2;

// The keys that press a button or open a list.
constexpr std::array<const char*, 3> activation_keys = {"<KeyPress-space>", "<KeyPress-Return>",
                                                        "<KeyPress-KP_Enter>"};

#ifdef _WIN32
// Emoji drawn as images, as tall as the font's size: GDI draws none in color.
//
// A text as drawn, cut where an emoji the program has an image of stands:
// pieces of text (as Tk takes them) and the images between them, left to
// right. `lengths` gives, for each image, the drawn characters it stands for.
struct DrawnPieces {
  // A piece holds either text or an image. For an image, length is the number of drawn characters
  // it replaces, which later offset counting needs.
  struct Piece {
    std::string text;
    std::string image;  // empty for text
    std::size_t length = 0;
  };
  std::vector<Piece> pieces;
  // Counts the pieces that carry an image; text pieces have an empty image name.
  std::size_t image_count() const {
    return static_cast<std::size_t>(std::count_if(
        pieces.begin(), pieces.end(), [](const Piece& piece) { return !piece.image.empty(); }));
  }
};

// Without visual ordering, the whole display text becomes one text piece and no emoji lookup
// happens. Otherwise the text is laid out in drawn order and scanned character by character. Where
// emoji_length_at finds an emoji and emoji_photo returns an image, the text gathered so far is
// flushed as a piece, the image piece follows, and the scan skips the emoji's length. Characters
// with no image are appended to the running text.
DrawnPieces drawn_pieces(const RootWindow& root, std::string_view logical, int emoji_height) {
  DrawnPieces result;
  std::string text;
  if (!root.needs_visual_order()) {
    result.pieces.push_back({root.display_text(logical), {}, 0});
    return result;
  }
  const std::u32string drawn = core::visual_layout(logical, core::NonJoiners::Drop).drawn;
  const std::u32string_view view(drawn);
  for (std::size_t i = 0; i < drawn.size();) {
    const std::size_t length = detail::emoji_length_at(view, i);
    const std::string image =
        length > 0 ? detail::emoji_photo(root.interp(), view.substr(i, length), emoji_height) : "";
    if (image.empty()) {
      core::utf8::append(text, drawn[i]);
      ++i;
      continue;
    }
    // The flush is skipped when the text is empty, so two adjacent images do not get an empty
    // piece between them.
    if (!text.empty()) result.pieces.push_back({std::move(text), {}, 0});
    // Clearing after the move leaves the string in a known empty state for the next characters.
    text.clear();
    result.pieces.push_back({{}, image, length});
    i += length;
  }
  // The empty-result case guarantees at least one piece, so callers can read front() even for an
  // empty string.
  if (!text.empty() || result.pieces.empty()) result.pieces.push_back({std::move(text), {}, 0});
  return result;
}
#endif

}  // namespace

// --- Widget ---------------------------------------------------------------

Widget::Widget(RootWindow& root, Widget* parent, std::string_view name)
    : root_(root), parent_(parent), path_(child_path(parent, name)) {}

Widget::~Widget() {
  if (parent_ == nullptr) return;  // the root window cleans up itself
  root_.unregister_themed(this);
  if (root_.is_closing() || root_.interp() == nullptr) return;
  try {
    tcl_call(root_.interp(), {"destroy", path_});
  } catch (...) {
    // The window is gone already (the user closed the main window).
  }
  for (const auto& command : commands_) Tcl_DeleteCommand(root_.interp(), command.c_str());
}

std::string Widget::make_command(
    std::function<void(const std::vector<std::string>& args)> callback) {
  std::string name = unique_command_name(root_.interp(), "tovrel::cb");
  create_command(root_.interp(), name, std::move(callback));
  commands_.push_back(name);
  return name;
}

void Widget::pack(const PackOptions& options) {
  static constexpr std::array<const char*, 4> sides = {"top", "bottom", "left", "right"};
  static constexpr std::array<const char*, 4> fills = {"none", "x", "y", "both"};
  tcl_call(root_.interp(),
           {"pack", path_, "-side", sides.at(static_cast<std::size_t>(options.side)), "-fill",
            fills.at(static_cast<std::size_t>(options.fill)), "-expand", options.expand ? 1 : 0,
            "-padx", pad_word(options.padx), "-pady", pad_word(options.pady)});
}

void Widget::grid(const GridOptions& options) {
  static constexpr std::array<const char*, 4> stickies = {"", "ew", "e", "nsew"};
  tcl_call(root_.interp(), {"grid", path_, "-row", options.row, "-column", options.column,
                            "-sticky", stickies.at(static_cast<std::size_t>(options.sticky)),
                            "-padx", pad_word(options.padx), "-pady", pad_word(options.pady)});
}

void Widget::raise() { tcl_call(root_.interp(), {"raise", path_}); }

void Widget::grid_columnconfigure(int column, int weight) {
  tcl_call(root_.interp(), {"grid", "columnconfigure", path_, column, "-weight", weight});
}

void Widget::bind(std::string_view event, std::function<void()> handler) {
  const std::string command =
      make_command([handler = std::move(handler)](const std::vector<std::string>&) { handler(); });
  for (const auto& window : event_windows()) {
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
  tcl_call(root_.interp(), {"bind", path_, "<Leave>", "+" + leave + " %d"});
}

ColorPair Widget::background() const {
  return parent_ != nullptr ? parent_->background() : default_color_theme().window_fill;
}

void Widget::apply_appearance() {}

// --- Frame ----------------------------------------------------------------

Frame::Frame(Widget& parent, std::string_view name, Options options)
    : Widget(parent.root(), &parent, name), options_(std::move(options)) {
  // An explicit fill wins. A transparent frame without one keeps fill_ unset and shows its
  // parent's background instead.
  const ColorTheme& theme = default_color_theme();
  if (options_.fill) {
    fill_ = *options_.fill;
  } else if (!options_.transparent) {
    // Frames alternate shades when nested: if the parent already shows frame_fill, this frame
    // takes frame_fill_nested; otherwise it takes frame_fill.
    fill_ = parent.background() == theme.frame_fill ? theme.frame_fill_nested : theme.frame_fill;
  }
  RootWindow& window = root();
  tcl_call(window.interp(), {"frame", path(), "-borderwidth", 0, "-highlightthickness", 0,
                             "-background", window.resolve(background())});
  // Corner images are only created and painted for rounded, non-transparent frames. Otherwise the
  // constructor sets the background once and leaves repainting to mode switches.
  if (options_.corner_radius > 0 && !options_.transparent) {
    detail::create_corners(window, path());
    apply_appearance();
  }
  window.register_themed(this);
}

ColorPair Frame::background() const {
  return options_.transparent ? parent()->background() : fill_;
}

void Frame::apply_appearance() {
  RootWindow& window = root();
  tcl_call(window.interp(), {path(), "configure", "-background", window.resolve(background())});
  if (options_.corner_radius > 0 && !options_.transparent) {
    paint_same_corners(*this, options_.corner_radius, 0, "", window.resolve(fill_));
  }
}

// --- Label ----------------------------------------------------------------

Label::Label(Widget& parent, std::string_view name, Options options)
    : Widget(parent.root(), &parent, name), options_(std::move(options)) {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  // The label is created with its font and no padding. Its text and colors come afterwards from
  // refresh_display and apply_appearance.
  std::vector<TclWord> words = {"label",
                                path(),
                                "-borderwidth",
                                0,
                                "-highlightthickness",
                                0,
                                "-pady",
                                0,  // the line height of Persian fonts is padding enough
                                "-font",
                                window.font_spec(font_or_default(root(), options_.font))};
  if (!options_.cursor.empty()) {
    words.emplace_back("-cursor");
    words.emplace_back(options_.cursor);
  }
  tcl_call(interp, words);
  if (!options_.text_variable.empty()) {
    const TclWord name_word(options_.text_variable);
    // A null result means the global variable does not exist yet, so it is seeded with the
    // option's text. Resetting the result drops the lookup's error message.
    if (Tcl_ObjGetVar2(interp, name_word.object(), nullptr, TCL_GLOBAL_ONLY) == nullptr) {
      Tcl_ResetResult(interp);
      set_global_var(interp, options_.text_variable, options_.text);
    }
    // Any write to the variable, whether from this widget or from any Tcl code, triggers a redraw
    // through this trace command.
    trace_command_ = make_command([this](const std::vector<std::string>&) { refresh_display(); });
    tcl_call(interp, {"trace", "add", "variable", options_.text_variable, "write", trace_command_});
  }
  apply_appearance();
  refresh_display();
  window.register_themed(this);
}

Label::~Label() {
  // There is nothing to remove without a trace, and during closing no Tcl call is made.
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
    // The variable holds the text in this mode, so writing it is enough: the trace calls
    // refresh_display.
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

// Both paths read text(), so a text variable and the stored text display alike.
void Label::refresh_display() {
#ifdef _WIN32
  show_with_emoji_images();
#else
  tcl_call(root().interp(), {path(), "configure", "-text", root().display_text(text())});
#endif
}

#ifdef _WIN32
// An emoji at one end of the line goes beside the text as the label's image;
// one at the other end as well is a label of its own inside, at the right,
// for which the label leaves room. Anything else keeps its emoji as text.
void Label::show_with_emoji_images() {
  // Picks a layout from the drawn pieces. One image at the left end becomes the label's own image
  // with compound "left". One image at the right end uses compound "right". Two images at both
  // ends put the left one on the label and the right one on a child label placed at the right
  // edge. Any other mix shows plain display text.
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  const Font font = font_or_default(window, options_.font);
  const DrawnPieces drawn = drawn_pieces(window, text(), font.size);
  const auto& pieces = drawn.pieces;
  const std::size_t images = drawn.image_count();
  const bool is_left = !pieces.front().image.empty();
  const bool is_right = pieces.size() > 1 && !pieces.back().image.empty();
  std::string shown;
  for (const auto& piece : pieces) shown += piece.text;
  std::string own_image;
  std::string right_image;
  std::string compound = "none";
  // The condition allows at most one text piece. For example, [image, "text"] has images 1 and one
  // text piece and qualifies, while [image, "a", image, "b"] has two text pieces and does not.
  if (images > 0 && pieces.size() - images <= 1) {
    if (images == 1 && is_left) {
      own_image = pieces.front().image;
      compound = "left";
    } else if (images == 1 && is_right) {
      own_image = pieces.back().image;
      compound = "right";
    } else if (images == 2 && is_left && is_right) {
      own_image = pieces.front().image;
      right_image = pieces.back().image;
      compound = "left";
    }
  }
  // When images exist but no layout above took one, the concatenated text would lack the emoji, so
  // the full display text is used instead.
  if (images > 0 && own_image.empty()) shown = window.display_text(text());
  tcl_call(interp,
           {path(), "configure", "-text", shown, "-image", own_image, "-compound", compound});
  const std::string right_emoji = path() + ".right_emoji";
  // The child label may remain from an earlier text, so its existence is checked before it is
  // created or destroyed.
  const bool has_right_label = tcl_call(interp, {"winfo", "exists", right_emoji}) == "1";
  if (right_image.empty()) {
    if (has_right_label) {
      tcl_call(interp, {"destroy", right_emoji});
      // After the child goes away, the label returns to its natural width and centred text,
      // undoing the fixed width and west anchor set below.
      tcl_call(interp, {path(), "configure", "-width", 0, "-anchor", "center"});
    }
    return;
  }
  if (!has_right_label) {
    tcl_call(interp, {"label", right_emoji, "-borderwidth", 0, "-highlightthickness", 0, "-padx", 0,
                      "-pady", 0});
    // Clicks and the pointer's shape are the label's own there too.
    tcl_call(interp, {"bindtags", right_emoji,
                      std::vector<std::string>{right_emoji, path(), "Label", ".", "all"}});
  }
  // The child copies the label's current background and cursor, so it matches whatever
  // apply_appearance and the options last set.
  tcl_call(interp, {right_emoji, "configure", "-image", right_image, "-background",
                    tcl_call(interp, {path(), "cget", "-background"}), "-cursor",
                    tcl_call(interp, {path(), "cget", "-cursor"})});
  // With an image shown, a label's width is in pixels: the text and its own
  // image, and room for the other at the right.
  const int padding = tcl_call_int(
      interp, {"winfo", "pixels", path(), tcl_call(interp, {path(), "cget", "-padx"})});
  // The width is the left image, plus the measured text in the label's font, plus the right image.
  // For example, 16 + 80 + 16 gives 112 pixels.
  const int width = tcl_call_int(interp, {"image", "width", own_image}) +
                    tcl_call_int(interp, {"font", "measure",
                                          tcl_call(interp, {path(), "cget", "-font"}), shown}) +
                    tcl_call_int(interp, {"image", "width", right_image});
  tcl_call(interp, {path(), "configure", "-width", width, "-anchor", "w"});
  // Anchored east at the label's right edge, moved in by the padding and vertically centred.
  tcl_call(interp,
           {"place", right_emoji, "-relx", 1, "-x", -padding, "-rely", 0.5, "-anchor", "e"});
}
#endif

void Label::apply_appearance() {
  RootWindow& window = root();
  // The option's color wins; otherwise the theme's label text color applies.
  const ColorPair& text_color =
      options_.text_color ? *options_.text_color : default_color_theme().label_text;
  // A label has no fill of its own, so it takes the parent's background.
  const std::string background = window.resolve(parent()->background());
  tcl_call(window.interp(), {path(), "configure", "-background", background, "-foreground",
                             window.resolve(text_color)});
#ifdef _WIN32
  const std::string right_emoji = path() + ".right_emoji";
  // The right-hand emoji label may exist, so it is kept in step with the background.
  if (tcl_call(window.interp(), {"winfo", "exists", right_emoji}) == "1") {
    tcl_call(window.interp(), {right_emoji, "configure", "-background", background});
  }
#endif
}

// --- Button ---------------------------------------------------------------
// <path>: a frame of the fill color and fixed size, the rounded corners drawn
// into it; <path>.text: the label centred on it.

Button::Button(Widget& parent, std::string_view name, Options options)
    : Widget(parent.root(), &parent, name), options_(std::move(options)) {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  // The clamped radius is stored back into the options, so every later paint uses the limited
  // value.
  options_.corner_radius = clamped_radius(options_.corner_radius, options_.width, options_.height);
  // The frame's highlight draws the straight edges of the focus ring; the
  // corner images draw its rounded parts.
  tcl_call(interp,
           {"frame", path(), "-borderwidth", 0, "-highlightthickness", focus_ring_width, "-width",
            options_.width, "-height", options_.height, "-cursor", "hand2", "-takefocus", 1});
  if (options_.corner_radius > 0) detail::create_corners(window, path());
  tcl_call(interp, {"label", path() + ".text", "-borderwidth", 0, "-highlightthickness", 0, "-padx",
                    0, "-pady", 0, "-cursor", "hand2", "-font", font_for_text(), "-text",
                    window.display_text(options_.text)});
  // The text label sits at the frame's centre regardless of the frame's fixed size.
  tcl_call(interp, {"place", path() + ".text", "-relx", 0.5, "-rely", 0.5, "-anchor", "center"});
#ifdef _WIN32
  show_text();
#endif

  bind_hover([this](bool is_over) { set_hovered(is_over); });
  const std::string release =
      make_command([this](const std::vector<std::string>& args) { on_release(args); });
  for (const auto& window_path : event_windows()) {
    // %X %Y pass screen coordinates, which on_release compares with the frame's position on the
    // screen.
    tcl_call(interp, {"bind", window_path, "<ButtonRelease-1>", "+" + release + " %X %Y"});
  }
  const std::string press = make_command([this](const std::vector<std::string>&) { invoke(); });
  // These bindings replace rather than append, and only the frame gets them, because only the
  // frame takes focus.
  for (const char* key : activation_keys) tcl_call(interp, {"bind", path(), key, press});
  const std::string focus_in = make_command([this](const std::vector<std::string>& args) {
    // The focus flag changes only on the frame's own focus changes, not those of a child or the
    // pointer window.
    if (is_own_focus_change(args)) set_focused(true);
  });
  const std::string focus_out = make_command([this](const std::vector<std::string>& args) {
    if (is_own_focus_change(args)) set_focused(false);
  });
  tcl_call(interp, {"bind", path(), "<FocusIn>", "+" + focus_in + " %d"});
  tcl_call(interp, {"bind", path(), "<FocusOut>", "+" + focus_out + " %d"});
  // apply_appearance also calls paint, so the colors and corners are set before the root first
  // shows the button.
  apply_appearance();
  window.register_themed(this);
}

void Button::set_text(std::string_view text) {
  options_.text = std::string(text);
  show_text();
}

void Button::show_text() {
  RootWindow& window = root();
  // An empty image name clears any previous image on the label.
  std::string image;
#ifdef _WIN32
  // A lone emoji, as on the theme button, is drawn from its image.
  const DrawnPieces drawn =
      drawn_pieces(window, options_.text, font_or_default(window, options_.font).size);
  // A single piece that is an image means the whole text is one emoji; a single text piece leaves
  // image empty.
  if (drawn.pieces.size() == 1) image = drawn.pieces.front().image;
#endif
  tcl_call(window.interp(),
           {path() + ".text", "configure", "-font", font_for_text(), "-text",
            image.empty() ? window.display_text(options_.text) : "", "-image", image});
}

std::string Button::font_for_text() const {
  // A sign that asks for its emoji form (U+FE0F), such as the sun, has a plain
  // glyph in the Persian faces; without a family of its own the button draws
  // it from the color emoji face instead.
  Font font = font_or_default(root(), options_.font);
  const bool family_given = options_.font.has_value() && !options_.font->family.empty();
  // Only applies when no family is given. An explicit family is kept even when the text asks for
  // an emoji form.
  if (!family_given && options_.text.find("\uFE0F") != std::string::npos) {
    font.family = "Noto Color Emoji";
  }
  return root().font_spec(font);
}

std::string Button::text() const { return options_.text; }

void Button::invoke() {
  if (options_.command) options_.command();
}

std::vector<std::string> Button::event_windows() const { return {path(), path() + ".text"}; }

// The release is delivered to the window where the press began, even if the pointer has left it.
// The click counts only inside the frame's screen rectangle. For example, with the frame at
// 100,200 and 80x30, a release at 179,229 invokes, and one at 180,229 does not.
void Button::on_release(const std::vector<std::string>& pointer) {
  // The release goes to the window pressed; it clicks only over the button.
  if (pointer.size() != 2) return;
  Tcl_Interp* interp = root().interp();
  const int x = std::stoi(pointer[0]);
  const int y = std::stoi(pointer[1]);
  const int left = tcl_call_int(interp, {"winfo", "rootx", path()});
  const int top = tcl_call_int(interp, {"winfo", "rooty", path()});
  const int width = tcl_call_int(interp, {"winfo", "width", path()});
  const int height = tcl_call_int(interp, {"winfo", "height", path()});
  if (x >= left && x < left + width && y >= top && y < top + height) invoke();
}

void Button::set_hovered(bool hovered) {
  // Repeated Enter or Leave events with no change skip a repaint.
  if (hovered == hovered_) return;
  hovered_ = hovered;
  paint();
}

void Button::set_focused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  paint();
}

void Button::paint() {
  RootWindow& window = root();
  const ColorTheme& theme = default_color_theme();
  // The hover color and fill default to the theme's button colors when the options leave them
  // open.
  const std::string color = window.resolve(hovered_ ? options_.hover.value_or(theme.button_hover)
                                                    : options_.fill.value_or(theme.button_fill));
  const std::string ring = window.resolve(theme.focus_ring);
  // Without the focus the highlight takes the fill's color and is not seen.
  tcl_call(window.interp(), {path(), "configure", "-background", color, "-highlightbackground",
                             color, "-highlightcolor", ring});
  tcl_call(window.interp(), {path() + ".text", "configure", "-background", color});
  if (options_.corner_radius > 0) {
    // The corners draw the rounded part of the ring, matching the highlight's width while focused
    // and none otherwise.
    const int ring_width = focused_ ? focus_ring_width : 0;
    paint_same_corners(*this, options_.corner_radius, ring_width, focused_ ? ring : "", color);
  }
}

void Button::apply_appearance() {
  const ColorTheme& theme = default_color_theme();
  tcl_call(root().interp(),
           {path() + ".text", "configure", "-foreground", root().resolve(theme.button_text)});
  paint();
}

// --- ComboBox -------------------------------------------------------------
// <path>: the bordered field; <path>.value: the shown value on the left;
// <path>.button with <path>.button.arrow: the drop-down button on the right;
// <path>.menu: the drop-down list. The corners are drawn into <path> and
// <path>.button.

namespace {

int combo_button_width(const ComboBoxOptions& options) {
  // The drop-down button is as wide as the field's inner height, but never narrower than 16. A
  // height of 32 gives 28, and a height of 10 gives 16.
  return std::max(options.height - 2 * field_border, 16);
}

}  // namespace

ComboBox::ComboBox(Widget& parent, std::string_view name, Options options)
    : Widget(parent.root(), &parent, name), options_(std::move(options)) {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  options_.corner_radius = clamped_radius(options_.corner_radius, options_.width, options_.height);
  // The value's left inset grows with the corner radius: radius 8 gives 2 + max(6, 6) = 8, and
  // radius 20 gives 2 + max(12, 6) = 14.
  const int inset = field_border + std::max(options_.corner_radius / 2 + 2, 6);
  const int button_width = combo_button_width(options_);
  tcl_call(interp, {"frame", path(), "-borderwidth", 0, "-highlightthickness", field_border,
                    "-width", options_.width, "-height", options_.height, "-takefocus", 1});
  tcl_call(interp, {"label", path() + ".value", "-borderwidth", 0, "-highlightthickness", 0,
                    "-padx", 0, "-pady", 0, "-anchor", "w", "-font",
                    window.font_spec(font_or_default(root(), options_.font))});
  // The value label spans the full width minus its inset, the button, the right border and 4
  // pixels, so it never runs under the button.
  tcl_call(interp,
           {"place", path() + ".value", "-bordermode", "ignore", "-x", inset, "-rely", 0.5,
            "-anchor", "w", "-relwidth", 1, "-width", -(inset + button_width + field_border + 4)});
  tcl_call(interp, {"frame", path() + ".button", "-borderwidth", 0, "-highlightthickness", 0,
                    "-width", button_width, "-height", options_.height - 2 * field_border});
  // The button is anchored at the top-right, inside the border, and is the field's inner height
  // tall.
  tcl_call(interp, {"place", path() + ".button", "-bordermode", "ignore", "-relx", 1, "-x",
                    -field_border, "-y", field_border, "-anchor", "ne"});
  tcl_call(interp, {"label", path() + ".button.arrow", "-borderwidth", 0, "-highlightthickness", 0,
                    "-padx", 0, "-pady", 0});
  tcl_call(interp,
           {"place", path() + ".button.arrow", "-relx", 0.5, "-rely", 0.5, "-anchor", "center"});
  // The drop-down button lies over the right-hand corners and shows their
  // inner part.
  if (options_.corner_radius > 0) detail::create_corners(window, path(), {path() + ".button"});

  // The menu's entries call back with their index: a value is never script.
  tcl_call(interp, {"menu", menu_path(), "-tearoff", 0, "-borderwidth", 1, "-relief", "solid",
                    "-activeborderwidth", 0, "-font",
                    window.font_spec(font_or_default(root(), options_.dropdown_font))});
  // The index from the menu entry is looked up in values. A value's text is never part of a Tcl
  // script, so characters in it cannot be run as code.
  const std::string picked = make_command([this](const std::vector<std::string>& args) {
    const auto index = static_cast<std::size_t>(std::stoul(args.at(0)));
    pick(options_.values.at(index));
  });
  for (std::size_t i = 0; i < options_.values.size(); ++i) {
    // Each entry's command is the picked command followed by the entry's index.
    tcl_call(interp,
             {menu_path(), "add", "command", "-label", window.display_text(options_.values[i]),
              "-command", picked + " " + std::to_string(i)});
  }

  const std::string post = make_command([this](const std::vector<std::string>&) { post_menu(); });
  for (const auto& window_path : event_windows()) {
    tcl_call(interp, {window_path, "configure", "-cursor", "hand2"});
    // A press on any of the combo box's four windows opens the list.
    tcl_call(interp, {"bind", window_path, "<ButtonPress-1>", "+" + post});
  }
  bind_hover([this](bool is_over) {
    hovered_ = is_over;
    paint();
  });
  for (const char* key : activation_keys) tcl_call(interp, {"bind", path(), key, post});
  // The Down key opens the list as well, besides the activation keys.
  tcl_call(interp, {"bind", path(), "<KeyPress-Down>", post});
  const std::string focus_in = make_command([this](const std::vector<std::string>& args) {
    if (!is_own_focus_change(args)) return;
    focused_ = true;
    paint();
  });
  const std::string focus_out = make_command([this](const std::vector<std::string>& args) {
    if (!is_own_focus_change(args)) return;
    focused_ = false;
    paint();
  });
  tcl_call(interp, {"bind", path(), "<FocusIn>", "+" + focus_in + " %d"});
  tcl_call(interp, {"bind", path(), "<FocusOut>", "+" + focus_out + " %d"});
  apply_appearance();
  window.register_themed(this);
}

void ComboBox::set(std::string_view value) {
  // The stored value is the logical one; only the label shows the display form.
  value_ = std::string(value);
  tcl_call(root().interp(), {path() + ".value", "configure", "-text", root().display_text(value_)});
}

void ComboBox::pick(std::string_view value) {
  set(value);
  // The command is called after set, so it sees the value already shown.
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
  // Space per entry that is not available to text or spacer. For example, a 200-pixel field with
  // 60-pixel text gets a spacer 116 pixels wide.
  constexpr int entry_margins = 24;
  for (std::size_t i = 0; i < options_.values.size(); ++i) {
    if (spacers_.size() <= i) {
      // Spacer images are created on the first post and reused afterwards; one exists per value
      // index.
      spacers_.push_back(tcl_call(interp, {"image", "create", "photo", "-height", 1}));
    }
    const std::string label = root().display_text(options_.values[i]);
    const int text_width = tcl_call_int(interp, {"font", "measure", font, label});
    // The spacer is at least 1 pixel wide, for text as wide as the field or wider.
    tcl_call(interp, {spacers_[i], "configure", "-width",
                      std::max(1, field_width - text_width - entry_margins)});
    tcl_call(interp, {menu_path(), "entryconfigure", static_cast<int>(i), "-image", spacers_[i],
                      "-compound", "left"});
  }
  const int x = tcl_call_int(interp, {"winfo", "rootx", path()});
  const int y = tcl_call_int(interp, {"winfo", "rooty", path()}) +
                tcl_call_int(interp, {"winfo", "height", path()}) + 2;
  // The list opens 2 pixels below the field's bottom edge, aligned with its left edge on the
  // screen.
  tcl_call(interp, {"tk_popup", menu_path(), x, y});
}

void ComboBox::paint() {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  const ColorTheme& theme = default_color_theme();
  // Hover changes only the button's color; the field's fill stays combo_fill.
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
  if (options_.corner_radius > 0) {
    const std::string outside = window.resolve(parent()->background());
    // The left looks fill the inside with the field's color and the right looks with the button's.
    // This way the rounded corners under the button match it.
    const detail::CornerLook left{options_.corner_radius, field_border, outside, border, fill};
    const detail::CornerLook right{options_.corner_radius, field_border, outside, border, button};
    detail::paint_corners(window, path(), {left, right, left, right});
  }
}

void ComboBox::apply_appearance() {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  const ColorTheme& theme = default_color_theme();
  const std::string fill = window.resolve(theme.combo_fill);
  // The fills are set here, and paint then sets the button, border and corner colors that depend
  // on hover and focus.
  tcl_call(interp, {path(), "configure", "-background", fill});
  tcl_call(interp, {path() + ".value", "configure", "-background", fill, "-foreground",
                    window.resolve(theme.combo_text)});
  tcl_call(interp, {menu_path(), "configure", "-background", window.resolve(theme.dropdown_fill),
                    "-foreground", window.resolve(theme.dropdown_text), "-activebackground",
                    window.resolve(theme.dropdown_hover), "-activeforeground",
                    window.resolve(theme.dropdown_text)});
  paint();
}

// --- Entry ----------------------------------------------------------------
// <path>: the bordered field, its corners with the border ring drawn into
// it; <path>.input: the plain Tk entry inside.

Entry::Entry(Widget& parent, std::string_view name, Options options)
    : Widget(parent.root(), &parent, name), options_(std::move(options)) {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  options_.corner_radius = clamped_radius(options_.corner_radius, options_.width, options_.height);
  // The frame's highlight draws the field border, field_border pixels wide. The entry itself has
  // no border.
  tcl_call(interp, {"frame", path(), "-borderwidth", 0, "-highlightthickness", field_border,
                    "-width", options_.width, "-height", options_.height, "-cursor", "xterm"});
  if (options_.corner_radius > 0) detail::create_corners(window, path());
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
                                "-font",
                                window.font_spec(font_or_default(root(), options_.font))};
  // With a text variable, the Tk entry reads and writes that global variable directly.
  if (!options_.text_variable.empty()) {
    words.emplace_back("-textvariable");
    words.emplace_back(options_.text_variable);
  }
  tcl_call(interp, words);
  // The inset is the corner radius, but at least the border plus 4. Radius 0 gives 6, and radius
  // 10 gives 10.
  const int inset = std::max(options_.corner_radius, field_border + 4);
  // The input is centred vertically, as wide as the frame minus the inset on each side.
  tcl_call(interp, {"place", input_path(), "-bordermode", "ignore", "-x", inset, "-rely", 0.5,
                    "-anchor", "w", "-relwidth", 1, "-width", -2 * inset});
  // A click on the rim puts the cursor into the field as well.
  const std::string focus = make_command([this](const std::vector<std::string>&) {
    tcl_call(root().interp(), {"focus", input_path()});
  });
  tcl_call(interp, {"bind", path(), "<ButtonPress-1>", "+" + focus});
  apply_appearance();
  window.register_themed(this);
}

std::string Entry::input_path() const { return path() + ".input"; }

std::vector<std::string> Entry::event_windows() const { return {path(), input_path()}; }

void Entry::apply_appearance() {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  const ColorTheme& theme = default_color_theme();
  const std::string fill = window.resolve(theme.entry_fill);
  const std::string border = window.resolve(theme.entry_border);
  const std::string text = window.resolve(theme.entry_text);
  // Focused and unfocused border colors are the same, so focus does not change an entry's look.
  tcl_call(interp, {path(), "configure", "-background", fill, "-highlightbackground", border,
                    "-highlightcolor", border});
  tcl_call(interp, {input_path(), "configure", "-background", fill, "-foreground", text,
                    "-insertbackground", text, "-selectbackground",
                    window.resolve(theme.button_fill), "-selectforeground", "#FFFFFF"});
  if (options_.corner_radius > 0) {
    paint_same_corners(*this, options_.corner_radius, field_border, border, fill);
  }
}

// --- TextBox --------------------------------------------------------------
// <path>: the rounded frame of the fill color; <path>.text: the Tk text.

TextBox::TextBox(Widget& parent, std::string_view name, Options options)
    : Widget(parent.root(), &parent, name), options_(std::move(options)) {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  // The 200-pixel width is only an initial request; packing or gridding with fill can change the
  // shown size.
  tcl_call(interp, {"frame", path(), "-borderwidth", 0, "-highlightthickness", 0, "-width", 200,
                    "-height", options_.height});
  if (options_.corner_radius > 0) detail::create_corners(window, path());
  // The Tk text asks for just 1x1 characters; its real size comes from the place below, which
  // fills the frame.
  tcl_call(interp, {"text",
                    text_path(),
                    "-borderwidth",
                    0,
                    "-highlightthickness",
                    0,
                    "-relief",
                    "flat",
                    "-wrap",
                    options_.wrap ? "word" : "none",
                    "-width",
                    1,
                    "-height",
                    1,
                    "-padx",
                    4,
                    "-pady",
                    4,
                    "-font",
                    window.font_spec(font_or_default(root(), options_.font))});
  // Far enough in that the text's square corners stay inside the rounding.
  const int inset = options_.corner_radius / 3 + 1;
  tcl_call(interp, {"place", text_path(), "-bordermode", "ignore", "-x", inset, "-y", inset,
                    "-relwidth", 1, "-relheight", 1, "-width", -2 * inset, "-height", -2 * inset});
  // The copy handling below applies only when the text is drawn in visual order. Otherwise Tk's
  // own copy already gives the logical text.
  if (window.needs_visual_order()) {
    // The Tk text would hand out the drawn forms; the logical text goes out
    // instead, to the clipboard and, on X11, as the PRIMARY selection.
#ifndef _WIN32
    selection_server_ = std::make_unique<detail::SelectionServer>(
        interp, text_path(), [this] { return selected_text(); });
#endif
    const std::string copy =
        make_command([this](const std::vector<std::string>&) { copy_selection(); });
    // "; break" stops Tk's class binding for <<Copy>>, so the drawn text does not also reach the
    // clipboard.
    tcl_call(interp, {"bind", text_path(), "<<Copy>>", copy + "; break"});
  }
  apply_appearance();
  window.register_themed(this);
}

TextBox::~TextBox() = default;

std::string TextBox::text_path() const { return path() + ".text"; }

void TextBox::set_state(std::string_view state) {
  tcl_call(root().interp(), {text_path(), "configure", "-state", state});
  // is_normal_ mirrors the state so that delete_text and insert can return early without asking
  // Tk.
  is_normal_ = state == "normal";
}

void TextBox::delete_text(std::string_view from, std::string_view to) {
  // logical_ stays untouched, so it keeps matching the shown text.
  if (!is_normal_) return;  // a disabled Tk text ignores it too
  tcl_call(root().interp(), {text_path(), "delete", from, to});
  // logical_ is cleared only for a delete from "1.0" to "end" or "end-1c". Other ranges change the
  // Tk text but not logical_.
  if (from == "1.0" && (to == "end" || to == "end-1c")) logical_.clear();
}

void TextBox::insert(std::string_view index, std::string_view logical_text) {
  if (!is_normal_) return;
  // Only "1.0" prepends; any other index appends to logical_.
  if (index == "1.0") {
    logical_.insert(0, logical_text);
  } else {
    logical_.append(logical_text);
  }
  Tcl_Interp* interp = root().interp();
  // The whole drawn text is rebuilt from logical_, because visual ordering can change where every
  // character is drawn.
  tcl_call(interp, {text_path(), "delete", "1.0", "end"});
#ifdef _WIN32
  // Each emoji with an image is an image in the text, named by its place in
  // image_lengths_, one index wide whatever it stands for.
  image_lengths_.clear();
  // Image names are "emoji" plus their position, so selected_text can find each image's length
  // from its name.
  const DrawnPieces drawn =
      drawn_pieces(root(), logical_, font_or_default(root(), options_.font).size);
  for (const auto& piece : drawn.pieces) {
    if (piece.image.empty()) {
      tcl_call(interp, {text_path(), "insert", "end", piece.text});
      continue;
    }
    tcl_call(interp, {text_path(), "image", "create", "end", "-image", piece.image, "-name",
                      "emoji" + std::to_string(image_lengths_.size())});
    image_lengths_.push_back(piece.length);
  }
#else
  // Inserting at "1.0" into the emptied text places the whole display text.
  tcl_call(interp, {text_path(), "insert", "1.0", root().display_text(logical_)});
#endif
}

std::string TextBox::selected_text() const {
  Tcl_Interp* interp = root().interp();
  const std::vector<std::string> ranges =
      split_list(tcl_call(interp, {text_path(), "tag", "ranges", "sel"}));
  std::string selected;
  if (!root().needs_visual_order()) {
    // Tk's sel tag ranges come as start and end pairs. Without visual ordering, the drawn text is
    // the logical text and is copied directly.
    for (std::size_t i = 0; i + 1 < ranges.size(); i += 2) {
      selected += tcl_call(interp, {text_path(), "get", ranges[i], ranges[i + 1]});
    }
    return selected;
  }
  // The Tk text holds the drawn form of the content and its own last line
  // feed; indices count Tcl's characters, so offsets are counted on the text
  // itself.
  const core::VisualText layout = core::visual_layout(logical_ + "\n", core::NonJoiners::Drop);
  const auto drawn_offset = [&](const std::string& index) {
    // The offset counts characters of the text from the start up to the index.
    std::size_t offset = count_code_points(tcl_call(interp, {text_path(), "get", "1.0", index}));
#ifdef _WIN32
    // Images are left out of "get": each counts what it stands for.
    const std::vector<std::string> images =
        split_list(tcl_call(interp, {text_path(), "dump", "-image", "1.0", index}));
    // dump returns triples of key, value and index, so i = 1, 4, 7 … visits each image's name. The
    // number after "emoji" selects its length in image_lengths_.
    for (std::size_t i = 1; i < images.size(); i += 3) {
      const std::size_t number = std::stoul(images[i].substr(std::string_view("emoji").size()));
      if (number < image_lengths_.size()) offset += image_lengths_[number];
    }
#endif
    return offset;
  };
  for (std::size_t i = 0; i + 1 < ranges.size(); i += 2) {
    // Each selected drawn range is mapped back to its logical text, and the pieces are joined in
    // the order of the ranges.
    selected += core::logical_text_of(layout, drawn_offset(ranges[i]), drawn_offset(ranges[i + 1]));
  }
  return selected;
}

void TextBox::copy_selection() {
  Tcl_Interp* interp = root().interp();
  // With no selection, the clipboard keeps its earlier content.
  if (tcl_call(interp, {text_path(), "tag", "ranges", "sel"}).empty()) return;
  const std::string text = selected_text();
  tcl_call(interp, {"clipboard", "clear", "-displayof", text_path()});
#ifdef _WIN32
  // Tk on Windows gives the system clipboard STRING only, as UTF-16 text.
  tcl_call(interp, {"clipboard", "append", "-displayof", text_path(), "--", text});
#else
  // UTF8_STRING goes out byte for byte, so it is held in standard UTF-8;
  // STRING only where Latin-1 can hold the text (Tk would write '?' else).
  tcl_call(interp, {"clipboard", "append", "-displayof", text_path(), "-type", "UTF8_STRING",
                    "-format", "UTF8_STRING", "--", TclWord::standard_utf8(text)});
  // STRING is offered besides UTF8_STRING only when Latin-1 can hold every character.
  if (detail::fits_latin1(text)) {
    tcl_call(interp, {"clipboard", "append", "-displayof", text_path(), "--", text});
  }
#endif
}

void TextBox::tag_add(std::string_view tag, std::string_view from, std::string_view to) {
  tcl_call(root().interp(), {text_path(), "tag", "add", tag, from, to});
}

void TextBox::tag_configure_justify(std::string_view tag, std::string_view justify) {
  tcl_call(root().interp(), {text_path(), "tag", "configure", tag, "-justify", justify});
}

void TextBox::apply_appearance() {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  const ColorTheme& theme = default_color_theme();
  const std::string fill = window.resolve(options_.fill.value_or(theme.textbox_fill));
  const std::string text = window.resolve(theme.textbox_text);
  tcl_call(interp, {path(), "configure", "-background", fill});
  tcl_call(interp, {text_path(), "configure", "-background", fill, "-foreground", text,
                    "-insertbackground", text, "-selectbackground",
                    window.resolve(theme.button_fill), "-selectforeground", "#FFFFFF"});
  if (options_.corner_radius > 0) {
    paint_same_corners(*this, options_.corner_radius, 0, "", fill);
  }
}

// --- Canvas ---------------------------------------------------------------

// The words of the columns' create commands, made once per canvas: building
// them anew for each of the 450-odd columns was a fifth of a redraw.
struct Canvas::ColumnWords {
  // Each word is built once and reused by every create call of this canvas.
  explicit ColumnWords(const std::string& canvas_path) : canvas(canvas_path) {}
  TclWord canvas;
  TclWord create{"create"};
  TclWord line{"line"};
  TclWord fill{"-fill"};
  TclWord width{"-width"};
  TclWord thin{1};
  std::vector<TclWord> numbers;
  std::unordered_map<std::string, TclWord> colors;

  // The cache grows to include value, and each entry holds its own index. Calling number(5) on an
  // empty cache builds the words 0 to 5.
  const TclWord& number(int value) {
    while (numbers.size() <= static_cast<std::size_t>(value)) {
      numbers.emplace_back(static_cast<int>(numbers.size()));
    }
    return numbers[static_cast<std::size_t>(value)];
  }
  const TclWord& color(const std::string& name) {
    // Creates a color's word on first use and returns the cached one afterwards.
    return colors.try_emplace(name, name).first->second;
  }
};

Canvas::Canvas(Widget& parent, std::string_view name, Options options)
    : Widget(parent.root(), &parent, name), background_(std::move(options.background)) {
  RootWindow& window = root();
  std::vector<TclWord> words = {
      "canvas",  path(),         "-borderwidth",        0,
      "-height", options.height, "-highlightthickness", options.highlight_thickness};
  if (background_) {
    words.emplace_back("-background");
    words.emplace_back(window.resolve(*background_));
  }
  tcl_call(window.interp(), words);
  // Without a background color, nothing depends on the Appearance mode, so the canvas is not
  // registered.
  if (background_) window.register_themed(this);
}

void Canvas::apply_appearance() {
  // Matches the constructor: a canvas without a background color keeps Tk's default.
  if (!background_) return;
  tcl_call(root().interp(), {path(), "configure", "-background", root().resolve(*background_)});
}

Canvas::~Canvas() = default;

int Canvas::width() const { return tcl_call_int(root().interp(), {"winfo", "width", path()}); }

void Canvas::hold_line_colors(const std::vector<std::string>& colors) {
  // The held resources are created on first use and kept for the canvas's lifetime.
  if (!held_) held_ = std::make_unique<detail::HeldResources>(root().interp(), path());
  held_->hold_line_colors(colors);
}

void Canvas::draw_columns(const std::vector<std::string>& colors, int top, int bottom) {
  hold_line_colors(colors);
  if (!column_words_) column_words_ = std::make_unique<ColumnWords>(path());
  ColumnWords& words = *column_words_;
  // Every number word made first: references into the list stay valid.
  words.number(std::max({static_cast<int>(colors.size()), top, bottom}));
  const TclWord& top_word = words.number(top);
  const TclWord& bottom_word = words.number(bottom);
  Tcl_Interp* interp = root().interp();
  // Each column is a 1-pixel vertical line at x equal to its index, from top to bottom in its own
  // color.
  for (std::size_t column = 0; column < colors.size(); ++column) {
    const TclWord& x = words.number(static_cast<int>(column));
    tcl_call(interp, {words.canvas, words.create, words.line, x, top_word, x, bottom_word,
                      words.fill, words.color(colors[column]), words.width, words.thin});
  }
}

}  // namespace tovrel::kit
