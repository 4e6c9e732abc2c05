// The few Tk C calls the kit makes on every system, behind plain functions:
// <tk.h> brings X11 macros (RootWindow, None, ...) that clash with the kit's
// own names, so only tk_bridge.cpp and the platform files include it.
#pragma once

#include <tcl.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tovrel::kit::detail {

// Returns whether the interpreter's main window "." still exists.
bool has_main_window(Tcl_Interp* interp);
// Has the X server handle every request sent so far and fetches every event
// it has sent until then into the queue that Tk reads (XSync).
void sync_display(Tcl_Interp* interp);
// Writes `width` x `height` RGBA pixels into the photo image `name`;
// returns false (with the interpreter's result set) on failure.
bool put_rgba(Tcl_Interp* interp, const char* name, const unsigned char* rgba, int width,
              int height);

// Colors, fonts and graphics contexts held for a window's life. Tk frees a
// color or font as soon as no widget uses it, and the next use asks the X
// server and fontconfig again: a color costs a round trip, a font a
// fontconfig match and its glyphs loaded anew. Holding one reference keeps
// them cached. Everything is released when Tk destroys the window (also when
// the user closes the main window), before Tk frees its record of it, or
// when this object goes first.
class HeldResources {
 public:
  // Holds for the Tk window `path` ("." is the main window).
  explicit HeldResources(Tcl_Interp* interp, const std::string& path = ".");
  ~HeldResources();
  HeldResources(const HeldResources&) = delete;
  HeldResources& operator=(const HeldResources&) = delete;

  // Holds the color of this name; an unknown name is ignored.
  void hold_color(const std::string& name);
  // hold_color for each, the colors not yet held asked for in one batch.
  void hold_colors(const std::vector<std::string>& names);
  // Holds the font of this description; an unknown one is ignored.
  void hold_font(const std::string& description);
  // Holds the color of this name and the two graphics contexts that a canvas
  // line item of that color and width 1 asks Tk for (its own, and the one of
  // line width 0 that Tk makes for arrowheads); an unknown name is ignored.
  void hold_line_color(const std::string& name);
  // hold_line_color for each, the colors not yet held asked for in one batch.
  void hold_line_colors(const std::vector<std::string>& names);
  // Frees everything held and holds nothing more; runs by itself when the
  // window is destroyed.
  void release();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Shows four square photo images in the corners of a Tk window (north-west,
// north-east, south-west, south-east) without a window of their own: they
// are drawn into the window after each of its own redraws (Tk redraws at
// idle time, and this draws at idle time after it), and into the given
// child windows where those lie over a corner. The window's other children
// lie on top of the corners. Everything stops when Tk destroys the window.
class CornerPainter {
 public:
  // For the Tk window `path`; `surfaces` are children of it that lie over a
  // corner and show that corner's part.
  CornerPainter(Tcl_Interp* interp, const std::string& path,
                const std::vector<std::string>& surfaces);
  ~CornerPainter();
  CornerPainter(const CornerPainter&) = delete;
  CornerPainter& operator=(const CornerPainter&) = delete;

  // Shows these images (each `size` pixels square) from the next redraw on;
  // call it after any change that makes Tk redraw the window.
  void show(const std::array<std::string, 4>& images, int size);
  // The images shown, in the order given to show().
  const std::array<std::string, 4>& images() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace tovrel::kit::detail
