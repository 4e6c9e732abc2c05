/*
 * Creates a Tk canvas, sets its background again when the theme changes, and draws the gauge as
 * one vertical line item per column. Line colors are held through a HeldResources object, and the
 * words of the create commands are cached in a ColumnWords object. Both are made on first use and
 * kept until the canvas is destroyed. draw_columns() holds the colors before it issues any create
 * command.
 */
#include "kit/canvas.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/tk_bridge.h"

namespace tovrel::kit {

// The words of the columns' create commands, made once per canvas: building
// them anew for each of the 450-odd columns was a fifth of a redraw.
struct Canvas::ColumnWords {
  explicit ColumnWords(const std::string& canvas_path) : canvas(canvas_path) {}
  TclWord canvas;
  TclWord create{"create"};
  TclWord line{"line"};
  TclWord fill{"-fill"};
  TclWord width{"-width"};
  TclWord thin{1};
  std::vector<TclWord> numbers;
  std::unordered_map<std::string, TclWord> colors;

  // Grows the cache until index `value` exists, each new entry holding its own index: a value of 5
  // with an empty cache makes words 0 through 5. Growing can move the vector's elements, which
  // invalidates references handed out earlier.
  const TclWord& number(int value) {
    while (numbers.size() <= static_cast<std::size_t>(value)) {
      numbers.emplace_back(static_cast<int>(numbers.size()));
    }
    return numbers[static_cast<std::size_t>(value)];
  }
  // try_emplace builds a word only for a color not seen before. Elements of an unordered_map keep
  // their addresses as it grows, so a returned reference stays valid.
  const TclWord& color(const std::string& name) {
    return colors.try_emplace(name, name).first->second;
  }
};

Canvas::Canvas(Widget& parent, std::string_view name, Options options)
    : Widget(parent.root(), &parent, name), background_(std::move(options.background)) {
  RootWindow& window = root();
  std::vector<TclWord> words = {"canvas",
                                path(),
                                "-borderwidth",
                                0,
                                "-height",
                                window.scaled(options.height),
                                "-highlightthickness",
                                window.scaled(options.highlight_thickness)};
  // Without a background the canvas keeps Tk's default and is not registered for theme changes,
  // and apply_appearance() then returns at once.
  if (background_) {
    words.emplace_back("-background");
    words.emplace_back(window.resolve(*background_));
  }
  tcl_call(window.interp(), words);
  if (background_) window.register_themed(this);
}

void Canvas::apply_appearance() {
  if (!background_) return;
  tcl_call(root().interp(), {path(), "configure", "-background", root().resolve(*background_)});
}

Canvas::~Canvas() = default;

int Canvas::width() const { return tcl_call_int(root().interp(), {"winfo", "width", path()}); }

void Canvas::hold_line_colors(const std::vector<std::string>& colors) {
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
  for (std::size_t column = 0; column < colors.size(); ++column) {
    const TclWord& x = words.number(static_cast<int>(column));
    // Column x is drawn from (x, top) to (x, bottom). The same word objects serve every call, and
    // only x and the color word change between columns.
    tcl_call(interp, {words.canvas, words.create, words.line, x, top_word, x, bottom_word,
                      words.fill, words.color(colors[column]), words.width, words.thin});
  }
}

}  // namespace tovrel::kit
