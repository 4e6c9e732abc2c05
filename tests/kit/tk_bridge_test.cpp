// What the kit holds of Tk goes back to Tk when Tk destroys the window it
// was held for, while Tk's record of the window is still whole.
#include "kit/tk_bridge.h"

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

XColor gray(unsigned short level) {
  XColor color{};
  color.red = color.green = color.blue = static_cast<unsigned short>(level * 257);
  return color;
}

// The photo images' shades are asked for in one batch at the start; each
// reply answers one XAllocColor call, so that the X server counts as many
// allocations as Tk later frees, and what is left goes with the main window
// (a later connection at the same address must not get this one's colors).
TEST(PrefetchedColors, EachReplyAnswersOneCallAndGoesWithTheMainWindow) {
  Display* display = nullptr;
  Colormap colormap = 0;
  {
    RootWindow root;
    const Tk_Window main_window = Tk_MainWindow(root.interp());
    display = Tk_Display(main_window);
    colormap = Tk_Colormap(main_window);
    ASSERT_EQ(Tk_Visual(main_window)->c_class, TrueColor);
    XColor first = gray(1);
    ASSERT_TRUE(detail::take_prefetched_color(display, colormap, &first));
    const unsigned long masks = Tk_Visual(main_window)->red_mask |
                                Tk_Visual(main_window)->green_mask |
                                Tk_Visual(main_window)->blue_mask;
    EXPECT_EQ(first.pixel, masks / 255);  // 1/255 of each primary's range
    EXPECT_EQ(first.red, 257);
    XColor again = gray(1);
    EXPECT_FALSE(detail::take_prefetched_color(display, colormap, &again));
    XColor other_colormap = gray(2);
    EXPECT_FALSE(detail::take_prefetched_color(display, colormap + 1, &other_colormap));
  }
  XColor left = gray(2);
  EXPECT_FALSE(detail::take_prefetched_color(display, colormap, &left));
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
