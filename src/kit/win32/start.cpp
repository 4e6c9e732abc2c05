// Tk's start and colors on Windows: Tk keeps its colors without a server and
// has no input method to hold back.
#include <tk.h>

#include "kit/platform.h"

namespace tovrel::kit::detail {

int init_tk(Tcl_Interp* interp) { return Tk_Init(interp); }

void open_deferred_input_method(Tcl_Interp*) {}

const std::vector<std::string>& colors_held_from_start() {
  // White and black for the photo images.
  static const std::vector<std::string> colors = {"white", "black"};
  return colors;
}

void prefetch_start_colors(Tcl_Interp*, const std::vector<std::string>&) {}

void prefetch_colors(Tcl_Interp*, const std::string&, const std::vector<std::string>&) {}

void forget_prefetched_colors(void*) {}

}  // namespace tovrel::kit::detail
