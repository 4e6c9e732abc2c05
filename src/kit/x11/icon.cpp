// The window icon on X11, and the window type that marks a dialog. Tk's
// "wm iconphoto" keeps its own copy of the icon for the window's life, in
// longs: about 0.7 MiB for the program's seven sizes, which the X server
// holds anyway. With libpng the kit decodes the file itself (on another core
// while Tk starts) and sets _NET_WM_ICON directly; without it Tk's own PNG
// reader serves through "wm iconphoto".
#include <X11/Xatom.h>
#include <tk.h>

#include <system_error>

#include "kit/ico_file.h"
#include "kit/platform.h"
#include "kit/tcl_call.h"
#include "kit/x11/x11.h"

namespace tovrel::kit::detail {

namespace {

// The images as _NET_WM_ICON holds them: for each, its width and height,
// then one ARGB value a pixel; X11 takes 32-bit items in longs.
std::vector<unsigned long> net_wm_icon(const std::vector<IconImage>& images) {
  std::size_t count = 0;
  for (const IconImage& image : images) count += 2 + image.rgba.size() / 4;
  std::vector<unsigned long> cardinals(count);
  std::size_t at = 0;
  for (const IconImage& image : images) {
    cardinals[at++] = static_cast<unsigned long>(image.width);
    cardinals[at++] = static_cast<unsigned long>(image.height);
    const unsigned char* pixel = image.rgba.data();
    for (std::size_t i = 0; i < image.rgba.size() / 4; ++i, pixel += 4) {
      cardinals[at++] = static_cast<unsigned long>(pixel[3]) << 24 |
                        static_cast<unsigned long>(pixel[0]) << 16 |
                        static_cast<unsigned long>(pixel[1]) << 8 | pixel[2];
    }
  }
  return cardinals;
}

}  // namespace

std::future<PreparedIcon> start_read_ahead(const std::filesystem::path& icon_file) {
  // Work that does not touch Tk, done on another core while Tk starts:
  // fontconfig's configuration (some 5 ms, which the form's first font would
  // otherwise wait for) and the icon's seven images (some 5 ms).
  try {
    return std::async(std::launch::async, [icon_file] {
      load_font_configuration();
      return icon_file.empty() ? PreparedIcon() : read_net_wm_icon(icon_file);
    });
  } catch (const std::system_error&) {
    // No thread: each is done where it is first needed.
    return {};
  }
}

std::vector<unsigned long> read_net_wm_icon(const std::filesystem::path& ico_file) noexcept {
#if TOVREL_HAS_LIBPNG
  try {
    std::vector<IconImage> images;
    for (const Bytes& image : read_ico_entries(ico_file)) {
      auto decoded = is_png(image) ? decode_png(image) : decode_bmp(image);
      if (decoded) images.push_back(std::move(*decoded));
    }
    return net_wm_icon(images);
  } catch (...) {
    return {};
  }
#else
  static_cast<void>(ico_file);
  return {};
#endif
}

bool set_net_wm_icon(Tcl_Interp* interp, const std::string& path,
                     const std::vector<unsigned long>& cardinals) {
  const Tk_Window main_window = Tk_MainWindow(interp);
  if (main_window == nullptr || cardinals.empty()) return false;
  const Tk_Window window = Tk_NameToWindow(interp, path.c_str(), main_window);
  if (window == nullptr || !Tk_IsTopLevel(window)) return false;
  Tk_MakeWindowExist(window);
  // Tk puts each toplevel inside a wrapper window, its X parent, and hands
  // the window manager that one.
  Display* display = Tk_Display(window);
  Window root = 0;
  Window wrapper = 0;
  Window* children = nullptr;
  unsigned int child_count = 0;
  if (XQueryTree(display, Tk_WindowId(window), &root, &wrapper, &children, &child_count) == 0) {
    return false;
  }
  if (children != nullptr) XFree(children);
  if (wrapper == None || wrapper == root) return false;
  XChangeProperty(display, wrapper, Tk_InternAtom(window, "_NET_WM_ICON"), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(cardinals.data()),
                  static_cast<int>(cardinals.size()));
  return true;
}

bool set_main_icon(Tcl_Interp* interp, const std::filesystem::path& ico_file,
                   std::future<PreparedIcon>* prepared) {
#if TOVREL_HAS_LIBPNG
  const PreparedIcon icon =
      prepared != nullptr && prepared->valid() ? prepared->get() : read_net_wm_icon(ico_file);
  if (icon.empty()) return false;
  // The window manager reads the icon from Tk's wrapper window, which Tk
  // makes when the toplevel is first mapped or its window type is asked for.
  tcl_call(interp, {"wm", "attributes", ".", "-type"});
  return set_net_wm_icon(interp, ".", icon);
#else
  static_cast<void>(prepared);
  const std::vector<Bytes> entries = read_ico_entries(ico_file);
  return !entries.empty() && set_icon_through_photos(interp, entries);
#endif
}

void mark_as_dialog(Tcl_Interp* interp, const std::string& path) {
  tcl_call(interp, {"wm", "attributes", path, "-type", "dialog"});
}

void set_toplevel_icon(Tcl_Interp* interp, const std::string& path,
                       const std::filesystem::path& ico_file) {
#if TOVREL_HAS_LIBPNG
  const PreparedIcon icon = read_net_wm_icon(ico_file);
  if (icon.empty()) return;
  tcl_call(interp, {"wm", "attributes", path, "-type"});
  set_net_wm_icon(interp, path, icon);
#else
  // Tk hands the default icon to every new toplevel itself.
  static_cast<void>(interp);
  static_cast<void>(path);
  static_cast<void>(ico_file);
#endif
}

}  // namespace tovrel::kit::detail
