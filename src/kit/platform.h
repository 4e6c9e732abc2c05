// Inside the kit only: what Tk does differently on each windowing system,
// behind one set of calls. The build compiles one implementation of them:
// x11/ (fontconfig, Xlib and XCB on Tk's own connection, _NET_WM_ICON, the
// PRIMARY selection) or win32/ (GDI text drawing, emoji as images, the
// system's icons and clipboard). The shared kit files call only these.
#pragma once

#include <tcl.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel::kit {

class RootWindow;

namespace detail {

// --- Start ----------------------------------------------------------------

// The window icon as prepared ahead of its setting: the images as X11's
// _NET_WM_ICON holds them where the kit sets that property itself; empty
// elsewhere.
using PreparedIcon = std::vector<unsigned long>;

// Starts, on another core, the work that need not wait for Tk (the font
// system's configuration, the icon of `icon_file` read and decoded); an
// invalid future where there is none.
std::future<PreparedIcon> start_read_ahead(const std::filesystem::path& icon_file);
// Returns whether Tk draws each run of text in the order given, and so
// whether the kit must hand Tk text in visual order.
bool draw_text_in_given_order();
// Runs Tk_Init; returns its result code. On X11 the display's input method
// is not opened yet: Xlib reads the locale's Compose table for it, which is
// most of Tk's start.
int init_tk(Tcl_Interp* interp);
// Opens the input method that init_tk() held back for the interpreter's
// display, as Tk would have, once; call it when the event loop starts.
void open_deferred_input_method(Tcl_Interp* interp);

// --- Scale --------------------------------------------------------------

// Returns the display's scale against 96 DPI as the platform publishes it
// (the Xft.dpi resource on X11, the system's DPI on Windows); 1 where it
// publishes none. Makes Tk's own points-to-pixels factor follow the same
// DPI, where Tk does not take it from there itself. Call it once Tk runs,
// before the first font is opened.
double read_display_scale(Tcl_Interp* interp);

// --- Colors ---------------------------------------------------------------

// The colors a root window holds from its start: white and black, which
// each photo image's first showing asks for and frees again, and (on X11)
// Tk's own default colors, which each new widget takes until the kit
// recolors it. Unheld, each of those asks costs a round trip to the X server.
const std::vector<std::string>& colors_held_from_start();
// Asks the X server, in one pipelined batch, for the colors `names` and for
// the shades a photo image's color table allocates, on the main window's
// colormap; Tk's own requests for them are then answered without a round
// trip each. Nothing where Tk keeps its colors without a server.
void prefetch_start_colors(Tcl_Interp* interp, const std::vector<std::string>& names);
// The same for `names` alone, on the colormap of the Tk window `path`.
void prefetch_colors(Tcl_Interp* interp, const std::string& path,
                     const std::vector<std::string>& names);
// Drops the replies kept for this Display*: once its main window is gone the
// connection may close, and another one at the same address must not be
// answered with colors the server counts for this one.
void forget_prefetched_colors(void* display);

// --- Fonts ----------------------------------------------------------------

// Loads the font system's configuration and caches, which Tk's first font
// would otherwise load; thread-safe.
void load_font_configuration();
// Returns whether the system Tk draws its text with has a face of this
// family, and one that may stand for a Persian family, named or in its
// place (it has the glyphs the kit draws of Persian text where the system
// may map a name to a face of its own choosing).
bool is_installed(std::string_view family);
bool is_usable_stand_in(std::string_view family);

// --- Icons ----------------------------------------------------------------

// Gives the main window the icon of the ICO file `ico_file`; `prepared` is
// what start_read_ahead() made of that file, if the caller has it. Returns
// false, leaving the default icon, on any failure.
bool set_main_icon(Tcl_Interp* interp, const std::filesystem::path& ico_file,
                   std::future<PreparedIcon>* prepared);
// Tells the window manager that the toplevel `path` is a dialog where it
// learns that from a window type (X11); Windows knows a dialog by its owner
// ("wm transient").
void mark_as_dialog(Tcl_Interp* interp, const std::string& path);
// Gives the new toplevel `path` the same icon where Tk does not hand it the
// main window's itself.
void set_toplevel_icon(Tcl_Interp* interp, const std::string& path,
                       const std::filesystem::path& ico_file);

// --- Text -----------------------------------------------------------------

// Shows `logical` in the Tk label `path` as drawn text, in `emoji_height`
// pixel emoji images where the system draws no color emoji.
void show_label_text(RootWindow& root, const std::string& path, std::string_view logical,
                     int emoji_height);
// Gives the label's own inner parts, if show_label_text() made any, the
// background `background`.
void recolor_label_parts(Tcl_Interp* interp, const std::string& path,
                         const std::string& background);
// Returns the photo image that draws `text` when it is one emoji the system
// draws no color glyph of; empty otherwise.
std::string lone_emoji_image(RootWindow& root, std::string_view text, int emoji_height);

// What a Tk text widget holds of a logical text: its drawn form, with emoji
// images in it where the system needs them.
class DrawnText {
 public:
  // Replaces the content of the Tk text `text_path` with `logical` as drawn.
  void show(RootWindow& root, const std::string& text_path, std::string_view logical,
            int emoji_height);
  // Returns how many drawn characters stand behind the images before `index`
  // of the Tk text, which Tk's "get" leaves out.
  std::size_t characters_in_images(Tcl_Interp* interp, const std::string& text_path,
                                   const std::string& index) const;

 private:
  std::vector<std::size_t> image_lengths_;  // drawn characters behind each emoji image
};

// Puts `text` (standard UTF-8) on the clipboard for the window `path`, in
// the forms the system's other programs read.
void put_on_clipboard(Tcl_Interp* interp, const std::string& path, const std::string& text);

// Answers other programs' (and Tk's own) requests for the PRIMARY selection
// while the Tk window `path` owns it, with the text `selected` returns in
// standard UTF-8: as UTF8_STRING byte for byte, and as STRING (Latin-1)
// when Latin-1 holds it; a STRING request for other text is refused rather
// than answered with question marks. Replaces whatever answered for the
// window before (a Tk text answers with what it draws). `selected` is called
// only while this object lives; the handlers go with the window. Does
// nothing where the system has no PRIMARY selection.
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

}  // namespace detail
}  // namespace tovrel::kit
