// The few Tk C calls the kit makes, behind plain functions: <tk.h> brings
// X11 macros (RootWindow, None, ...) that clash with the kit's own names,
// so only tk_bridge.cpp includes it.
#pragma once

#include <tcl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovrel::kit::detail {

// Runs Tk_Init; returns its result code.
int init_tk(Tcl_Interp* interp);
// Returns whether the interpreter's main window "." still exists.
bool has_main_window(Tcl_Interp* interp);
// Has the X server handle every request sent so far and fetches every event
// it has sent until then into the queue that Tk reads (XSync).
void sync_display(Tcl_Interp* interp);
// Writes `width` x `height` RGBA pixels into the photo image `name`;
// returns false (with the interpreter's result set) on failure.
bool put_rgba(Tcl_Interp* interp, const char* name, const unsigned char* rgba, int width,
              int height);

// Asks the X server, in one pipelined batch, for the shades a photo
// image's color table allocates on the main window's colormap (TrueColor
// only). Tk's own XAllocColor calls for them are then answered from the
// replies without a round trip each.
void prefetch_photo_ramp(Tcl_Interp* interp);
// The same for the "#rgb" colors among `names`, on the colormap of the Tk
// window `path`.
void prefetch_colors(Tcl_Interp* interp, const std::string& path,
                     const std::vector<std::string>& names);
// Answers an XAllocColor call (Display*, Colormap, XColor*) from a reply
// asked for in a batch; returns false when none is kept for that color.
bool take_prefetched_color(void* display, unsigned long colormap, void* color);
// Drops the replies kept for this Display*: once its main window is gone the
// connection may close, and another one at the same address must not be
// answered with colors the server counts for this one.
void forget_prefetched_colors(void* display);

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
