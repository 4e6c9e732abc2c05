// The display's scale on Windows: the system's DPI, which a program sees
// once its manifest declares it DPI-aware (Windows stretches the window of
// any other as a bitmap, and tells it 96).
#include <windows.h>

#include "kit/platform.h"

namespace tovrel::kit::detail {

double read_display_scale(Tcl_Interp*) {
  // Tk took its own points-to-pixels factor from the same value.
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return 1.0;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

}  // namespace tovrel::kit::detail
