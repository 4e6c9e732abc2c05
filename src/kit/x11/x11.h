// Inside the X11 build of the kit only: what the X11 files share beyond the
// platform interface (platform.h), and what the X11 tests look into.
#pragma once

#include <tcl.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel::kit::detail {

// Runs `init` (Tk_Init) reading only the start scripts the kit's widgets
// use (see start_scripts.cpp).
int init_tk_with_used_scripts(Tcl_Interp* interp, int (*init)(Tcl_Interp*));

// Whether the input method of this Display* is still held back.
bool has_deferred_input_method(void* display);
// Whether Tk has opened an input method on this Display* since init_tk().
bool has_input_method(void* display);

// Answers an XAllocColor call (Display*, Colormap, XColor*) from a reply
// asked for in a batch; returns false when none is kept for that color.
bool take_prefetched_color(void* display, unsigned long colormap, void* color);
// The same for an XAllocNamedColor call (Display*, Colormap, name, the
// screen's XColor*, the exact XColor*).
bool take_prefetched_named_color(void* display, unsigned long colormap, const char* name,
                                 void* screen, void* exact);
// The 16-bit red, green and blue Tk asks the server for when given the
// "#rgb" form `name` (1 to 4 hex digits a channel); none for other names.
std::optional<std::array<unsigned short, 3>> tk_color_value(std::string_view name);
// Whether Tk on X11 turns the color name `name` into a value itself (its
// short table of web colors) instead of asking the server by name.
bool is_tk_web_color(std::string_view name);

// The images of an ICO file as X11's _NET_WM_ICON holds them; none when
// the file cannot be read or has no image the kit decodes.
std::vector<unsigned long> read_net_wm_icon(const std::filesystem::path& ico_file) noexcept;
// Sets _NET_WM_ICON (`cardinals`: width, height and ARGB pixels of each
// image) on the wrapper window of the toplevel `path`, which must exist;
// false when there is none yet.
bool set_net_wm_icon(Tcl_Interp* interp, const std::string& path,
                     const std::vector<unsigned long>& cardinals);

// Returns whether every character of the UTF-8 `text` is in Latin-1.
bool fits_latin1(const std::string& text);

}  // namespace tovrel::kit::detail
