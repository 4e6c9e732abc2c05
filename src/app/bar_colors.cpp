// The gauge's bar colors, held for the window's life. Each color a canvas
// item names costs a round trip to the X server, and deleting the items frees
// it again; one reference held here keeps a redraw from asking again.
#include "app/tovrel_app.h"

// Tk brings in Xlib, whose macros (None, RootWindow, ...) clash with our
// names; it comes last and this file uses none of them.
#include <tk.h>

#include <unordered_map>

namespace tovrel::app {

// One reference to each bar color, freed with the window.
struct TovrelApp::HeldColors {
  Tk_Window window = nullptr;
  std::unordered_map<std::string, XColor*> colors;
};

TovrelApp::~TovrelApp() { release_bar_colors(); }

void TovrelApp::hold_bar_colors(const std::vector<std::string>& colors) {
  if (!held_colors_) {
    held_colors_ = std::make_shared<HeldColors>();
    held_colors_->window =
        Tk_NameToWindow(interp(), gradient_canvas->path().c_str(), Tk_MainWindow(interp()));
  }
  if (held_colors_->window == nullptr) return;
  for (const std::string& name : colors) {
    if (held_colors_->colors.contains(name)) continue;
    XColor* color = Tk_GetColor(interp(), held_colors_->window, Tk_GetUid(name.c_str()));
    if (color != nullptr) held_colors_->colors.emplace(name, color);
  }
}

void TovrelApp::release_bar_colors() {
  if (!held_colors_) return;
  for (auto& [name, color] : held_colors_->colors) Tk_FreeColor(color);
  held_colors_.reset();
}

}  // namespace tovrel::app
