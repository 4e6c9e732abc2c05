// The base of the themed widgets: a Tk window with a path, placed by pack
// or grid, told by its root window to follow the Appearance mode, and the
// layout values the widgets share. Each widget kind has a file of its own;
// the root window (root_window.h) owns them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/palette.h"

namespace tovrel::kit {

class RootWindow;

// Family, size in pixels at 96 DPI and weight. Families that are not
// installed fall back to the closest installed one (see
// RootWindow::font_spec).
struct Font {
  std::string family;
  int size = 13;
  bool bold = false;
};

// Padding before (left/top) and after (right/bottom). Like every size the
// widgets take, in pixels at 96 DPI (see RootWindow::scale).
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
  // Re-applies every color for the root's Appearance mode; called by the
  // root on a mode switch.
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

}  // namespace tovrel::kit
