// The window icon on Windows: the file's images through "wm iconphoto", and
// the file itself through "wm iconbitmap", since Windows reads its own
// format and picks the size each place (title bar, task bar, switcher)
// wants from it.
#include <string>

#include "kit/ico_file.h"
#include "kit/platform.h"
#include "kit/tcl_call.h"

namespace tovrel::kit::detail {

std::future<PreparedIcon> start_read_ahead(const std::filesystem::path&) { return {}; }

bool set_main_icon(Tcl_Interp* interp, const std::filesystem::path& ico_file,
                   std::future<PreparedIcon>*) {
  const std::vector<Bytes> entries = read_ico_entries(ico_file);
  if (entries.empty() || !set_icon_through_photos(interp, entries)) return false;
  try {
    // The default goes on the class of the window Tk has now, the inner one
    // until the main window is mapped; the frame's title bar shows the
    // window's own icon, so it is set as well.
    const auto bytes = ico_file.generic_u8string();
    const std::string name(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    tcl_call(interp, {"wm", "iconbitmap", ".", "-default", name});
    tcl_call(interp, {"wm", "iconbitmap", ".", name});
  } catch (...) {
    return false;
  }
  return true;
}

void mark_as_dialog(Tcl_Interp*, const std::string&) {}

// Tk hands the default icon to every new toplevel itself.
void set_toplevel_icon(Tcl_Interp*, const std::string&, const std::filesystem::path&) {}

}  // namespace tovrel::kit::detail
