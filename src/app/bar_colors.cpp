// The gauge's bar colors, held for the window's life. Each color a canvas
// item names costs a round trip to the X server, and deleting the items frees
// it again; one reference held here keeps a redraw from asking again.
#include "app/tovrel_app.h"

// Tk brings in Xlib, whose macros (None, RootWindow, ...) clash with our
// names; it comes last and this file uses none of them.
#include <tk.h>

#include <unordered_map>

namespace tovrel::app {

// One reference to each bar color, and to the two graphics contexts a canvas
// line of that color and width 1 asks Tk for (the line's, and the one with
// line width 0 that Tk makes for arrowheads), freed with the window. Without
// them every redraw would create and free about 900 contexts again.
struct TovrelApp::HeldColors {
  struct Held {
    XColor* color = nullptr;
    GC line_context = nullptr;
    GC arrow_context = nullptr;
  };
  Tk_Window window = nullptr;
  std::unordered_map<std::string, Held> colors;
};

TovrelApp::~TovrelApp() { release_bar_colors(); }

void TovrelApp::hold_bar_colors(const std::vector<std::string>& colors) {
  if (!held_colors_) {
    held_colors_ = std::make_shared<HeldColors>();
    held_colors_->window =
        Tk_NameToWindow(interp(), gradient_canvas->path().c_str(), Tk_MainWindow(interp()));
  }
  if (held_colors_->window == nullptr) return;
  const Tk_Window window = held_colors_->window;
  for (const std::string& name : colors) {
    if (held_colors_->colors.contains(name)) continue;
    XColor* color = Tk_GetColor(interp(), window, Tk_GetUid(name.c_str()));
    if (color == nullptr) continue;
    XGCValues values{};
    values.foreground = color->pixel;
    values.line_width = 1;
    values.cap_style = CapButt;
    values.join_style = JoinRound;
    constexpr unsigned long mask = GCForeground | GCLineWidth | GCCapStyle | GCJoinStyle;
    const GC line_context = Tk_GetGC(window, mask, &values);
    values.line_width = 0;
    const GC arrow_context = Tk_GetGC(window, mask, &values);
    held_colors_->colors.emplace(name, HeldColors::Held{color, line_context, arrow_context});
  }
}

void TovrelApp::release_bar_colors() {
  if (!held_colors_) return;
  Display* display = Tk_Display(held_colors_->window);
  for (auto& [name, held] : held_colors_->colors) {
    Tk_FreeGC(display, held.line_context);
    Tk_FreeGC(display, held.arrow_context);
    Tk_FreeColor(held.color);
  }
  held_colors_.reset();
}

}  // namespace tovrel::app
