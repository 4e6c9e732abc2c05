// What the kit holds of Tk goes back to Tk when Tk destroys the window it
// was held for, while Tk's record of the window is still whole.
#include <gtest/gtest.h>

#include <string>

#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/widgets.h"

// Xlib's macros clash with the kit's names; Tk comes last.
#include <tk.h>

// Tk's own count of the references to a color (exported by libtk, declared
// in its private headers): one {resourceRefCount objRefCount} per entry.
extern "C" Tcl_Obj* TkDebugColor(Tk_Window tkwin, const char* name);

namespace tovrel::kit {
namespace {

std::string references_to(RootWindow& root, const char* color) {
  Tcl_Obj* counts = TkDebugColor(Tk_MainWindow(root.interp()), color);
  Tcl_IncrRefCount(counts);
  std::string text = Tcl_GetString(counts);
  Tcl_DecrRefCount(counts);
  return text;
}

TEST(HeldResources, CanvasLineColorsGoWhenTkDestroysTheCanvas) {
  RootWindow root;
  auto& canvas = root.make<Canvas>(root, "gradient_canvas", {.height = 45});
  canvas.pack();
  canvas.hold_line_colors({"#123456", "#654321"});
  canvas.hold_line_colors({"#123456"});  // held once however often asked
  EXPECT_EQ(references_to(root, "#123456"), "{1 0}");

  // Tk destroys the canvas while the C++ widget still exists, as when the
  // user closes the window: the colors are released with it, so that the
  // widget's end has nothing left to give back.
  tcl_call(root.interp(), {"destroy", canvas.path()});
  EXPECT_EQ(references_to(root, "#123456"), "");
  EXPECT_EQ(references_to(root, "#654321"), "");
}

TEST(HeldResources, CanvasLineColorsGoWithTheWidget) {
  RootWindow root;
  {
    Canvas canvas(root, "short_lived", {.height = 45});
    canvas.hold_line_colors({"#abcdef"});
    EXPECT_EQ(references_to(root, "#abcdef"), "{1 0}");
  }
  EXPECT_EQ(references_to(root, "#abcdef"), "");
}

}  // namespace
}  // namespace tovrel::kit
