// Text on X11: Tk draws color emoji through Xft itself, so every text goes
// to Tk whole, in the order display_text() gives.
#include <string>

#include "kit/platform.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/x11/x11.h"

namespace tovrel::kit::detail {

void show_label_text(RootWindow& root, const std::string& path, std::string_view logical, int) {
  tcl_call(root.interp(), {path, "configure", "-text", root.display_text(logical)});
}

void recolor_label_parts(Tcl_Interp*, const std::string&, const std::string&) {}

std::string lone_emoji_image(RootWindow&, std::string_view, int) { return {}; }

void DrawnText::show(RootWindow& root, const std::string& text_path, std::string_view logical,
                     int) {
  tcl_call(root.interp(), {text_path, "insert", "1.0", root.display_text(logical)});
}

std::size_t DrawnText::characters_in_images(Tcl_Interp*, const std::string&,
                                            const std::string&) const {
  return 0;
}

void put_on_clipboard(Tcl_Interp* interp, const std::string& path, const std::string& text) {
  // UTF8_STRING goes out byte for byte, so it is held in standard UTF-8;
  // STRING only where Latin-1 can hold the text (Tk would write '?' else).
  tcl_call(interp, {"clipboard", "append", "-displayof", path, "-type", "UTF8_STRING", "-format",
                    "UTF8_STRING", "--", TclWord::standard_utf8(text)});
  if (fits_latin1(text)) tcl_call(interp, {"clipboard", "append", "-displayof", path, "--", text});
}

}  // namespace tovrel::kit::detail
