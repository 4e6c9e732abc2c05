// The few Tk C calls the kit makes, behind plain functions: <tk.h> brings
// X11 macros (RootWindow, None, ...) that clash with the kit's own names,
// so only tk_bridge.cpp includes it.
#pragma once

#include <tcl.h>

namespace tovrel::kit::detail {

// Runs Tk_Init; returns its result code.
int init_tk(Tcl_Interp* interp);
// Returns whether the interpreter's main window "." still exists.
bool has_main_window(Tcl_Interp* interp);
// Writes `width` x `height` RGBA pixels into the photo image `name`;
// returns false (with the interpreter's result set) on failure.
bool put_rgba(Tcl_Interp* interp, const char* name, const unsigned char* rgba, int width,
              int height);

}  // namespace tovrel::kit::detail
