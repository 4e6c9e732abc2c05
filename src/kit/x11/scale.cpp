// The display's scale on X11: the Xft.dpi resource that desktops publish at
// 150 % or 200 % (and that Xft and the GTK and Qt programs follow).
#include <X11/Xlib.h>
#include <tk.h>

#include <cstdlib>

#include "kit/platform.h"
#include "kit/tcl_call.h"

namespace tovrel::kit::detail {

double read_display_scale(Tcl_Interp* interp) {
  const Tk_Window main_window = Tk_MainWindow(interp);
  if (main_window == nullptr) return 1.0;
  // Xft reads the resource the same way, when Tk opens a font.
  const char* value = XGetDefault(Tk_Display(main_window), "Xft", "dpi");
  if (value == nullptr) return 1.0;
  char* end = nullptr;
  const double dpi = std::strtod(value, &end);
  if (end == value || !(dpi >= 24 && dpi <= 960)) return 1.0;
  // Tk turns a size in pixels into points at its own DPI, which it takes
  // from the screen's size in millimetres, and Xft turns the points back
  // into pixels at Xft.dpi: with the two DPIs the same, a size in pixels
  // is drawn at that size.
  tcl_call(interp, {"tk", "scaling", dpi / 72.0});
  return dpi / 96.0;
}

}  // namespace tovrel::kit::detail
