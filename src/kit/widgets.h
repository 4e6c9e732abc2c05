// The themed widgets of the form, drawn by plain Tk widgets: rounded corners
// as anti-aliased photo images, colors as Color pairs that follow the
// Appearance mode, Persian texts shown in visual order where Tk needs it.
// Widgets keep the logical text as their value; only what is drawn is shaped.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/palette.h"

namespace tovrel::kit {

class RootWindow;
namespace detail {
class HeldResources;
class SelectionServer;
}  // namespace detail

// Family, size in pixels and weight. Families that are not installed fall
// back to the closest installed one (see RootWindow::font_spec).
struct Font {
  std::string family;
  int size = 13;
  bool bold = false;
};

// Padding before (left/top) and after (right/bottom).
struct Pad {
  int before = 0;
  int after = 0;
  constexpr Pad() = default;
  constexpr Pad(int both) : before(both), after(both) {}  // NOLINT: implicit on purpose
  constexpr Pad(int first, int second) : before(first), after(second) {}
};

enum class Side { Top, Bottom, Left, Right };
enum class Fill { None, X, Y, Both };
// Centre: no stickiness; Across: east and west; RightEdge: east only.
enum class Sticky { Centre, Across, RightEdge, All };

struct PackOptions {
  Side side = Side::Top;
  Fill fill = Fill::None;
  bool expand = false;
  Pad padx;
  Pad pady;
};

struct GridOptions {
  int row = 0;
  int column = 0;
  Sticky sticky = Sticky::Centre;
  Pad padx;
  Pad pady;
};

class Widget {
 public:
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;
  virtual ~Widget();

  // Tk path of the widget's outer window, ending in its name.
  const std::string& path() const { return path_; }
  RootWindow& root() const { return root_; }
  Widget* parent() const { return parent_; }

  void pack(const PackOptions& options = {});
  void grid(const GridOptions& options);
  void grid_columnconfigure(int column, int weight);

  // Calls `handler` for `event` (such as "<Button-1>") anywhere on the widget.
  void bind(std::string_view event, std::function<void()> handler);
  // Puts the widget above its siblings: last in the stacking order, which is
  // also the order in which Tab reaches them.
  void raise();

  // The fill that a transparent child shows: the widget's own, or its parent's.
  virtual ColorPair background() const;
  // Re-applies every color for the program-wide Appearance mode; called by
  // the root on a mode switch.
  virtual void apply_appearance();

 protected:
  Widget(RootWindow& root, Widget* parent, std::string_view name);
  // Windows that make up the widget, for bindings (the outer one first).
  virtual std::vector<std::string> event_windows() const { return {path_}; }
  // Registers a Tcl command calling `callback` that lives as long as the
  // widget; returns its name.
  std::string make_command(std::function<void(const std::vector<std::string>& args)> callback);
  // Calls `handler` with true when the pointer enters the widget and with
  // false when it leaves it (not when it moves into one of its windows).
  void bind_hover(std::function<void(bool is_over)> handler);

 private:
  RootWindow& root_;
  Widget* parent_;
  std::string path_;
  std::vector<std::string> commands_;
};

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
#ifdef _WIN32
  void show_with_emoji_images();
#endif
  Options options_;
  std::string trace_command_;  // the write trace on the text variable
};

struct ButtonOptions {
  std::string text;
  int width = 140;
  int height = 28;
  std::optional<Font> font;
  int corner_radius = 6;
  std::optional<ColorPair> fill;   // none: the theme's button fill
  std::optional<ColorPair> hover;  // none: the theme's button hover
  std::function<void()> command;
};

// A rounded button. It takes the keyboard focus with Tab, shows a ring just
// inside its edge while it has it, and Space or Return press it.
class Button : public Widget {
 public:
  using Options = ButtonOptions;
  Button(Widget& parent, std::string_view name, Options options);
  void set_text(std::string_view text);
  std::string text() const;
  // Runs the command as a click would.
  void invoke();
  bool is_hovered() const { return hovered_; }
  bool has_focus_ring() const { return focused_; }
  void apply_appearance() override;

 protected:
  std::vector<std::string> event_windows() const override;

 private:
  void set_hovered(bool hovered);
  void set_focused(bool focused);
  void show_text();
  std::string font_for_text() const;
  void paint();
  void on_release(const std::vector<std::string>& pointer);
  Options options_;
  bool hovered_ = false;
  bool focused_ = false;
};

struct ComboBoxOptions {
  std::vector<std::string> values;
  int height = 28;
  int width = 140;
  std::optional<Font> font;
  std::optional<Font> dropdown_font;
  int corner_radius = 6;
  std::optional<ColorPair> button_color;
  std::optional<ColorPair> button_hover;
  // Runs after every pick from the list, also of the value already shown,
  // with the picked value; never when the program sets the value.
  std::function<void(const std::string&)> command;
};

// A read-only combo box: the value changes only by a pick or by set(). It
// takes the keyboard focus with Tab, shows a ring for its border while it has
// it, and Space, Return or Down open its list (where the arrow keys and
// Return pick).
class ComboBox : public Widget {
 public:
  using Options = ComboBoxOptions;
  ComboBox(Widget& parent, std::string_view name, Options options);
  void set(std::string_view value);
  std::string get() const { return value_; }
  // Does what a pick of `value` from the list does: sets it, runs the command.
  void pick(std::string_view value);
  // Tk path of the drop-down menu (its entries are the shaped values).
  std::string menu_path() const;
  void apply_appearance() override;

 protected:
  std::vector<std::string> event_windows() const override;

 private:
  void paint();
  void post_menu();
  Options options_;
  std::string value_;
  bool hovered_ = false;
  bool focused_ = false;
  std::vector<std::string> spacers_;  // blank photo images that right-align the list
};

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

struct TextBoxOptions {
  int height = 200;
  std::optional<Font> font;
  int corner_radius = 6;
  std::optional<ColorPair> fill;  // none: the theme's text box fill
  bool wrap = false;
};

// A text box whose content is shown line by line in visual order. What the
// user selects and copies (Ctrl+C, or the PRIMARY selection) is the logical
// text behind the selected characters, not the drawn forms.
class TextBox : public Widget {
 public:
  using Options = TextBoxOptions;
  TextBox(Widget& parent, std::string_view name, Options options);
  ~TextBox() override;
  // Tk path of the plain text widget inside.
  std::string text_path() const;
  // "normal" or "disabled"; while disabled nothing changes the content.
  void set_state(std::string_view state);
  // The Tk text operations, with the indices "1.0" and "end".
  void delete_text(std::string_view from, std::string_view to);
  // Inserts at "1.0" (the start) or anywhere else (the end). The whole
  // content is drawn anew, since a line's visual order depends on all of
  // it: tags are to be added after the insertions.
  void insert(std::string_view index, std::string_view logical_text);
  void tag_add(std::string_view tag, std::string_view from, std::string_view to);
  void tag_configure_justify(std::string_view tag, std::string_view justify);
  // Returns the logical content (what was inserted, not what is drawn).
  std::string get() const { return logical_; }
  // Returns the logical text behind the selected characters; empty when
  // nothing is selected.
  std::string selected_text() const;
  void apply_appearance() override;

 private:
  // Puts the logical selection on the clipboard, as Tk's <<Copy>> would
  // put the drawn one.
  void copy_selection();
  Options options_;
  std::string logical_;
#ifdef _WIN32
  std::vector<std::size_t> image_lengths_;  // drawn characters behind each emoji image
#endif
  bool is_normal_ = true;  // the Tk text's state
  std::unique_ptr<detail::SelectionServer> selection_server_;
};

struct CanvasOptions {
  int height = 45;
  int highlight_thickness = 0;
  std::optional<ColorPair> background;  // none: Tk's default, whatever the mode
};

// The Tk canvas; its background follows the Appearance mode. Items keep the
// colors they were drawn in until drawn again.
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
