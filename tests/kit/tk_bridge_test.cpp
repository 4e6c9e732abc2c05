// What the kit holds of Tk goes back to Tk when Tk destroys the window it
// was held for, while Tk's record of the window is still whole.
#include "kit/tk_bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/corners.h"
#include "kit/platform.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/widgets.h"
#include "kit/x11/x11.h"
#include "support/x_color_count.h"

// Xlib's macros clash with the kit's names; Tk comes last.
#include <X11/Xutil.h>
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

// The theme's colors come in the start's batch; other "#rgb" forms and X
// names in a later one, keyed as Tk asks for them (Tk widens "#fd" to fdfd,
// where XParseColor would make it fd00). Each reply answers one call.
TEST(PrefetchedColors, TkTakesBatchedColorsWithoutAskingTheServer) {
  RootWindow root;
  tovrel::testing::colors_asked_one_by_one() = 0;
  {
    detail::HeldResources held(root.interp());
    for (const std::string& color : colors_of(color_theme("blue"))) held.hold_color(color);
    EXPECT_EQ(tovrel::testing::colors_asked_one_by_one(), 0);

    const std::vector<std::string> later = {"#fdff00", "#123", "#123456789abc", "gray50",
                                            "LightSkyBlue"};
    detail::prefetch_colors(root.interp(), ".", later);
    for (const std::string& color : later) held.hold_color(color);
    EXPECT_EQ(tovrel::testing::colors_asked_one_by_one(), 0);
    held.hold_color("#0a0b0c");  // asked for in no batch
    EXPECT_EQ(tovrel::testing::colors_asked_one_by_one(), 1);
  }
  // Freed by Tk above; asked again, the reply is spent.
  detail::HeldResources again(root.interp());
  again.hold_color("#fdff00");
  again.hold_color("gray50");
  EXPECT_EQ(tovrel::testing::colors_asked_one_by_one(), 3);
  EXPECT_EQ(references_to(root, "gray50"), "{1 0}");
}

// The pixel the X server shows at (x, y) of the Tk window `path`.
std::array<int, 3> shown_pixel(RootWindow& root, const std::string& path, int x, int y) {
  const Tk_Window window =
      Tk_NameToWindow(root.interp(), path.c_str(), Tk_MainWindow(root.interp()));
  XImage* image =
      XGetImage(Tk_Display(window), Tk_WindowId(window), x, y, 1, 1, AllPlanes, ZPixmap);
  const unsigned long value = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  const Visual* visual = Tk_Visual(window);
  const auto channel = [value](unsigned long mask) {
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    return static_cast<int>(((value & mask) >> shift) * 255 / (mask >> shift));
  };
  return {channel(visual->red_mask), channel(visual->green_mask), channel(visual->blue_mask)};
}

// The corners are drawn into the widgets' own windows after Tk's redraws:
// after mapping, after a switch, after a hover; in the combo box also into
// the drop-down button that lies over its right-hand corners.
TEST(CornerPainter, CornersReachTheScreenAfterEachRedraw) {
  RootWindow root;
  const std::string window_fill = "36 36 36";  // gray14, outside every corner
  auto& frame = root.make<Frame>(root, "frame",
                                 {.fill = ColorPair{"#ff0000", "#0000ff"}, .corner_radius = 6});
  tcl_call(root.interp(), {frame.path(), "configure", "-width", 60, "-height", 40});
  frame.pack({.padx = 10, .pady = 10});
  auto& button = root.make<Button>(root, "button",
                                   {.text = "x",
                                    .width = 80,
                                    .height = 30,
                                    .corner_radius = 10,
                                    .fill = ColorPair{"#00ff00", "#00ff00"},
                                    .hover = ColorPair{"#ff00ff", "#ff00ff"}});
  button.pack({.pady = 10});
  auto& combo = root.make<ComboBox>(
      root, "combo", {.values = {"a"}, .height = 36, .width = 120, .corner_radius = 10});
  combo.pack({.pady = 10});
  root.update();
  const auto shown = [&](const std::string& path, int x, int y) {
    const auto rgb = shown_pixel(root, path, x, y);
    return std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " + std::to_string(rgb[2]);
  };

  // (0, 0) and (59, 39) lie outside the rounding, (3, 3) inside it.
  EXPECT_EQ(shown(frame.path(), 0, 0), window_fill);
  EXPECT_EQ(shown(frame.path(), 59, 39), window_fill);
  EXPECT_EQ(shown(frame.path(), 3, 3), "0 0 255");
  root.set_appearance(Appearance::Light);
  root.update();
  EXPECT_EQ(shown(frame.path(), 0, 0), "235 235 235");  // gray92
  EXPECT_EQ(shown(frame.path(), 3, 3), "255 0 0");
  root.set_appearance(Appearance::Dark);
  root.update();
  EXPECT_EQ(shown(frame.path(), 59, 0), window_fill);

  EXPECT_EQ(shown(button.path(), 79, 29), window_fill);
  EXPECT_EQ(shown(button.path(), 6, 6), "0 255 0");
  tcl_call(root.interp(), {"event", "generate", button.path(), "<Enter>"});
  root.update();
  EXPECT_EQ(shown(button.path(), 6, 6), "255 0 255");
  EXPECT_EQ(shown(button.path(), 0, 29), window_fill);

  // The drop-down button starts 2 pixels in from the top right; its own
  // pixel (x, 0) near that corner lies outside the rounding.
  const int width = std::stoi(tcl_call(root.interp(), {"winfo", "width", combo.path()}));
  const int button_x = std::stoi(tcl_call(root.interp(), {"winfo", "x", combo.path() + ".button"}));
  const int button_width =
      std::stoi(tcl_call(root.interp(), {"winfo", "width", combo.path() + ".button"}));
  ASSERT_EQ(button_x + button_width, width - 2);
  EXPECT_EQ(shown(combo.path() + ".button", button_width - 1, 0), window_fill);
  EXPECT_EQ(shown(combo.path(), width - 1, 0), window_fill);
}

// Tk redraws a field's focus ring, and its frame whole, when the focus comes
// or goes, with no Expose: the corners are drawn again after that too, with
// the focus going in and out by the keyboard and by a click alike.
TEST(CornerPainterSharedInputTest, CornersSurviveFocusChanges) {
  RootWindow root;
  const std::string window_fill = "36 36 36";  // gray14, outside every corner
  auto& first = root.make<Entry>(root, "first_entry", {});
  auto& second = root.make<Entry>(root, "second_entry", {});
  first.pack({.pady = 10});
  second.pack({.pady = 10});
  root.update();
  const auto corners = [&](const Entry& entry) {
    std::vector<std::string> shown;
    for (const auto& [x, y] : {std::pair{0, 0}, {139, 0}, {0, 27}, {139, 27}}) {
      const auto rgb = shown_pixel(root, entry.path(), x, y);
      shown.push_back(std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " +
                      std::to_string(rgb[2]));
    }
    return shown;
  };
  const std::vector<std::string> rounded(4, window_fill);
  ASSERT_EQ(corners(first), rounded);
  struct Step {
    const char* name;
    const char* how;  // "focus" as Tab does, or "click" on the field's rim
    const Entry* target;
  };
  const Step steps[] = {{"into the first", "focus", &first},
                        {"on to the second", "focus", &second},
                        {"back by a click", "click", &first},
                        {"away to the window", "focus", nullptr}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.target == nullptr) {
      tcl_call(root.interp(), {"focus", "-force", "."});
    } else if (std::string(step.how) == "click") {
      tcl_call(root.interp(),
               {"event", "generate", step.target->path(), "<ButtonPress-1>", "-x", 1, "-y", 14});
    } else {
      tcl_call(root.interp(), {"focus", "-force", step.target->input_path()});
    }
    root.update();
    if (step.target != nullptr) {
      EXPECT_EQ(tcl_call(root.interp(), {"focus"}), step.target->input_path());
    }
    EXPECT_EQ(corners(first), rounded);
    EXPECT_EQ(corners(second), rounded);
  }
}

// WCAG's contrast ratio of two colors, from 1:1 to 21:1.
double contrast_ratio(const std::array<int, 3>& first, const std::array<int, 3>& second) {
  const auto luminance = [](const std::array<int, 3>& rgb) {
    const auto linear = [](int channel) {
      const double value = channel / 255.0;
      return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
  };
  const double a = luminance(first);
  const double b = luminance(second);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Selected text as the screen shows it, in a field and in the text box, in
// both appearances, with the focus in the widget and after it has gone: the
// selection's fill is the most common pixel over the selected characters and
// the text is the pixel that differs most from it.
TEST(SelectionSharedInputTest, SelectedTextStaysReadable) {
  struct Case {
    const char* name;
    Appearance mode;
    bool is_text_box;
    bool has_focus;
  };
  constexpr Case cases[] = {
      {"field, light, focused", Appearance::Light, false, true},
      {"field, light, focus gone", Appearance::Light, false, false},
      {"field, dark, focused", Appearance::Dark, false, true},
      {"field, dark, focus gone", Appearance::Dark, false, false},
      {"text box, light, focused", Appearance::Light, true, true},
      {"text box, light, focus gone", Appearance::Light, true, false},
      {"text box, dark, focused", Appearance::Dark, true, true},
      {"text box, dark, focus gone", Appearance::Dark, true, false},
  };
  const Font font{"DejaVu Sans", 22, true};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RootWindow root;
    root.set_appearance(c.mode);
    set_global_var(root.interp(), "typed", "8888 8888");
    auto& entry = root.make<Entry>(
        root, "entry", {.text_variable = "typed", .width = 240, .height = 40, .font = font});
    auto& box = root.make<TextBox>(root, "text_box", {.height = 60, .font = font});
    entry.pack({.pady = 10});
    box.pack({.pady = 10});
    box.insert("1.0", "8888 8888");
    box.set_state("disabled");
    root.update();
    const std::string path = c.is_text_box ? box.text_path() : entry.input_path();
    tcl_call(root.interp(), {"focus", "-force", path});
    if (c.is_text_box) {
      tcl_call(root.interp(), {"event", "generate", path, "<Control-a>"});
    } else {
      tcl_call(root.interp(), {path, "selection", "range", 0, "end"});
    }
    if (!c.has_focus) tcl_call(root.interp(), {"focus", "-force", "."});
    root.update();
    ASSERT_EQ(tcl_call(root.interp(), {"focus"}), c.has_focus ? path : ".");
    // The first four characters: 1.0 to 1.4 in the text, 0 to 4 in the entry.
    const auto box_of = [&](const char* index) {
      std::istringstream numbers(tcl_call(root.interp(), {path, "bbox", index}));
      std::array<int, 4> xywh{};
      for (int& value : xywh) numbers >> value;
      return xywh;
    };
    const auto first = box_of(c.is_text_box ? "1.0" : "0");
    const auto fourth = box_of(c.is_text_box ? "1.3" : "3");
    std::map<std::array<int, 3>, int> counts;
    for (int y = first[1]; y < first[1] + first[3]; ++y) {
      for (int x = first[0]; x < fourth[0] + fourth[2]; ++x)
        ++counts[shown_pixel(root, path, x, y)];
    }
    const auto fill = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                        return a.second < b.second;
                      })->first;
    double best = 1;
    for (const auto& [rgb, count] : counts) best = std::max(best, contrast_ratio(fill, rgb));
    EXPECT_GE(best, 4.5);
    // The fill is the selection's, not the field's own.
    const std::string own =
        root.resolve(c.is_text_box ? root.theme().textbox_fill : root.theme().entry_fill);
    const auto own_rgb = [&] {
      std::istringstream numbers(tcl_call(root.interp(), {"winfo", "rgb", path, own}));
      std::array<int, 3> rgb{};
      for (int& value : rgb) {
        numbers >> value;
        value /= 257;
      }
      return rgb;
    }();
    EXPECT_NE(fill, own_rgb);
  }
}

// Tk opens the display's input method when it opens the display, reading
// the locale's Compose table three times; the kit holds that back until the
// event loop has painted the window, and Tk opens it then as it would have.
TEST(InputMethod, OpensOnceTheEventLoopHasPaintedTheWindow) {
  RootWindow root;
  Display* display = Tk_Display(Tk_MainWindow(root.interp()));
  // Interpreters of one process share the display: a loop may have run.
  const bool was_open = detail::has_input_method(display);
  if (!was_open) {
    EXPECT_TRUE(detail::has_deferred_input_method(display));
  }
  auto& frame = root.make<Frame>(root, "frame", {.fill = ColorPair{"#ff0000", "#ff0000"}});
  tcl_call(root.interp(), {frame.path(), "configure", "-width", 60, "-height", 40});
  frame.pack({.padx = 10, .pady = 10});
  // Not mapped yet: the loop maps and paints it first.
  bool has_painted = false;
  root.mainloop([&] {
    has_painted = true;
    EXPECT_EQ(tcl_call(root.interp(), {"winfo", "viewable", frame.path()}), "1");
    EXPECT_EQ(shown_pixel(root, frame.path(), 30, 20), (std::array<int, 3>{255, 0, 0}));
    if (!was_open) {
      EXPECT_TRUE(detail::has_deferred_input_method(display));
    }
    tcl_call(root.interp(), {"after", "idle", "destroy ."});
  });
  EXPECT_TRUE(has_painted);
  EXPECT_FALSE(detail::has_deferred_input_method(display));
  EXPECT_TRUE(detail::has_input_method(display));
}

}  // namespace
}  // namespace tovrel::kit
