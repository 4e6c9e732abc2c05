// The few Tk C calls the kit makes, behind plain functions: <tk.h> brings
// X11 macros (RootWindow, None, ...) that clash with the kit's own names,
// so only tk_bridge.cpp includes it.
#pragma once

#include <tcl.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel::kit::detail {

// Runs Tk_Init; returns its result code. On X11 the display's input method
// is not opened yet: Xlib reads the locale's Compose table for it, which is
// most of Tk's start.
int init_tk(Tcl_Interp* interp);
// Opens the input method that init_tk() held back for the interpreter's
// display, as Tk would have, once; call it when the event loop starts.
void open_deferred_input_method(Tcl_Interp* interp);
// Whether the input method of this Display* is still held back.
bool has_deferred_input_method(void* display);
// Whether Tk has opened an input method on this Display* since init_tk().
bool has_input_method(void* display);
// Sets _NET_WM_ICON (`cardinals`: width, height and ARGB pixels of each
// image) on the wrapper window of the toplevel `path`, which must exist;
// false when there is none yet.
bool set_net_wm_icon(Tcl_Interp* interp, const std::string& path,
                     const std::vector<unsigned long>& cardinals);
// Returns whether the interpreter's main window "." still exists.
bool has_main_window(Tcl_Interp* interp);
// Has the X server handle every request sent so far and fetches every event
// it has sent until then into the queue that Tk reads (XSync).
void sync_display(Tcl_Interp* interp);
// Writes `width` x `height` RGBA pixels into the photo image `name`;
// returns false (with the interpreter's result set) on failure.
bool put_rgba(Tcl_Interp* interp, const char* name, const unsigned char* rgba, int width,
              int height);

// Asks the X server, in one pipelined batch, for the colors `names` (as Tk
// names them: "#rgb" forms or X color names) and for the shades a photo
// image's color table allocates (TrueColor only), on the main window's
// colormap. Tk's own XAllocColor and XAllocNamedColor calls for them are
// then answered from the replies without a round trip each.
void prefetch_start_colors(Tcl_Interp* interp, const std::vector<std::string>& names);
// The same for `names` alone, on the colormap of the Tk window `path`.
void prefetch_colors(Tcl_Interp* interp, const std::string& path,
                     const std::vector<std::string>& names);
// Answers an XAllocColor call (Display*, Colormap, XColor*) from a reply
// asked for in a batch; returns false when none is kept for that color.
bool take_prefetched_color(void* display, unsigned long colormap, void* color);
// The same for an XAllocNamedColor call (Display*, Colormap, name, the
// screen's XColor*, the exact XColor*).
bool take_prefetched_named_color(void* display, unsigned long colormap, const char* name,
                                 void* screen, void* exact);
// Drops the replies kept for this Display*: once its main window is gone the
// connection may close, and another one at the same address must not be
// answered with colors the server counts for this one.
void forget_prefetched_colors(void* display);
// The 16-bit red, green and blue Tk asks the server for when given the
// "#rgb" form `name` (1 to 4 hex digits a channel); none for other names.
std::optional<std::array<unsigned short, 3>> tk_color_value(std::string_view name);
// The colors a root window holds from its start: white and black, which
// each photo image's first showing asks for and frees again, and Tk's own
// default colors, which each new widget takes until the kit recolors it.
// Unheld, each of those asks costs a round trip to the X server.
const std::vector<std::string>& colors_held_from_start();
// Whether Tk on X11 turns the color name `name` into a value itself (its
// short table of web colors) instead of asking the server by name.
bool is_tk_web_color(std::string_view name);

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

// Answers other programs' (and Tk's own) requests for the PRIMARY selection
// while the Tk window `path` owns it, with the text `selected` returns in
// standard UTF-8: as UTF8_STRING byte for byte, and as STRING (Latin-1)
// when Latin-1 holds it; a STRING request for other text is refused rather
// than answered with question marks. Replaces whatever answered for the
// window before (a Tk text answers with what it draws). `selected` is called
// only while this object lives; the handlers go with the window.
class SelectionServer {
 public:
  SelectionServer(Tcl_Interp* interp, const std::string& path,
                  std::function<std::string()> selected);
  ~SelectionServer();
  SelectionServer(const SelectionServer&) = delete;
  SelectionServer& operator=(const SelectionServer&) = delete;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// Returns whether every character of the UTF-8 `text` is in Latin-1.
bool fits_latin1(const std::string& text);

}  // namespace tovrel::kit::detail
