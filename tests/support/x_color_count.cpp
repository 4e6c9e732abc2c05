/*
 * Defines XAllocColor and XAllocNamedColor in the test binary so Tk's calls land here. Each first
 * tries the kit's prefetched answer; only on a miss does it bump the counter and forward to the
 * next definition in the library search order, found with dlsym(RTLD_NEXT).
 */
#include "support/x_color_count.h"

#include <dlfcn.h>

#include "kit/x11/x11.h"
// Xlib comes last: its macros clash with the kit's names.
#include <X11/Xlib.h>

namespace tovrel::testing {

// A function-local static exists before the first allocation whatever the order of static
// initialisation.
int& colors_asked_one_by_one() {
  static int count = 0;
  return count;
}

}  // namespace tovrel::testing

extern "C" Status XAllocColor(Display* display, Colormap colormap, XColor* color) {
  if (tovrel::kit::detail::take_prefetched_color(display, colormap, color)) return 1;
  ++tovrel::testing::colors_asked_one_by_one();
  using Function = Status(Display*, Colormap, XColor*);
  // Looked up once, on the first miss, and reused after.
  static auto* const real = reinterpret_cast<Function*>(dlsym(RTLD_NEXT, "XAllocColor"));
  return real(display, colormap, color);
}

extern "C" Status XAllocNamedColor(Display* display, Colormap colormap, const char* name,
                                   XColor* screen, XColor* exact) {
  if (tovrel::kit::detail::take_prefetched_named_color(display, colormap, name, screen, exact)) {
    return 1;
  }
  ++tovrel::testing::colors_asked_one_by_one();
  using Function = Status(Display*, Colormap, const char*, XColor*, XColor*);
  static auto* const real = reinterpret_cast<Function*>(dlsym(RTLD_NEXT, "XAllocNamedColor"));
  return real(display, colormap, name, screen, exact);
}
