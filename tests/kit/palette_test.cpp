/*
 * Tests how a RootWindow's appearance mode and the blue color theme decide widget colors. Each
 * ColorPair holds a light and a dark color. set_appearance must recolor widgets already made,
 * whether their colors were given explicitly, taken from the theme or inherited from a parent
 * frame. The same holds for the corner images of rounded frames. Other tests check default frame
 * fills by nesting, that two root windows keep separate modes, and that any theme other than blue
 * throws std::invalid_argument. Colors are read back with Tk's cget on widget paths.
 */
#include "kit/palette.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/corners.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/widgets.h"

namespace tovrel::kit {
namespace {

class PaletteTest : public ::testing::Test {
 protected:
  // Reads a Tk option of a widget path in the root's interpreter, as text.
  std::string option(const std::string& path, const char* name) {
    return tcl_call(root.interp(), {path, "cget", name});
  }
  RootWindow root;
};

TEST_F(PaletteTest, SwitchRecolorsEveryThemedWidget) {
  const ColorTheme& theme = color_theme("blue");
  auto& frame = root.make<Frame>(root, "frame",
                                 {.fill = ColorPair{"#101010", "#202020"}, .corner_radius = 8});
  auto& inner = root.make<Frame>(frame, "inner", {.transparent = true});
  auto& label = root.make<Label>(inner, "label",
                                 {.text = "x", .text_color = ColorPair{"#303030", "#404040"}});
  auto& plain = root.make<Label>(frame, "plain", {.text = "y"});
  auto& button = root.make<Button>(frame, "button", {.text = "b"});
  auto& entry = root.make<Entry>(frame, "entry", {.text_variable = "v"});
  auto& box = root.make<TextBox>(frame, "box", {.fill = ColorPair{"#505050", "#606060"}});

  // Each entry gives a widget path, the Tk option to read and the pair it must hold. Inner parts
  // are read too: the button's ".text" child, the entry's input path and the box's text path.
  struct Expectation {
    std::string path;
    const char* option;
    ColorPair colors;
  };
  // The transparent inner frame and the label inside it take the outer frame's explicit fill, not
  // a theme color. The label without a text_color gets theme.label_text.
  const Expectation expectations[] = {
      {".", "-background", theme.window_fill},
      {frame.path(), "-background", {"#101010", "#202020"}},
      {inner.path(), "-background", {"#101010", "#202020"}},
      {label.path(), "-background", {"#101010", "#202020"}},
      {label.path(), "-foreground", {"#303030", "#404040"}},
      {plain.path(), "-foreground", theme.label_text},
      {button.path(), "-background", theme.button_fill},
      {button.path() + ".text", "-background", theme.button_fill},
      {button.path() + ".text", "-foreground", theme.button_text},
      {entry.path(), "-highlightbackground", theme.entry_border},
      {entry.input_path(), "-background", theme.entry_fill},
      {entry.input_path(), "-foreground", theme.entry_text},
      {box.text_path(), "-background", {"#505050", "#606060"}},
      {box.text_path(), "-foreground", theme.textbox_text},
  };
  // Light, then Dark, then Light again, so switching back is checked as well as the first switch.
  // Every expectation is checked again after each switch.
  for (Appearance mode : {Appearance::Light, Appearance::Dark, Appearance::Light}) {
    root.set_appearance(mode);
    EXPECT_EQ(root.appearance(), mode);
    for (const auto& expected : expectations) {
      SCOPED_TRACE(expected.path + " " + expected.option);
      EXPECT_EQ(option(expected.path, expected.option), expected.colors.for_mode(mode));
    }
  }
}

TEST_F(PaletteTest, CornersFollowTheSwitch) {
  auto& frame = root.make<Frame>(root, "frame",
                                 {.fill = ColorPair{"#ff0000", "#0000ff"}, .corner_radius = 6});
  // Element 3 of corner_images is read as the south-east corner.
  const auto south_east = [&] { return detail::corner_images(root, frame.path())[3]; };
  root.set_appearance(Appearance::Light);
  const std::string light_image = south_east();
  // The innermost pixel of the south-east corner is pure fill.
  EXPECT_EQ(tcl_call(root.interp(), {light_image, "get", 0, 0}), "255 0 0");
  root.set_appearance(Appearance::Dark);
  const std::string dark_image = south_east();
  // After the switch the corner is a different image, and its inner pixel holds the dark fill.
  EXPECT_NE(dark_image, light_image);
  EXPECT_EQ(tcl_call(root.interp(), {dark_image, "get", 0, 0}), "0 0 255");
}

// A frame without a fill gets theme.frame_fill when its parent has a given fill or is the root.
// One nested under such a default frame gets frame_fill_nested instead.
TEST_F(PaletteTest, DefaultFrameFillDependsOnTheParent) {
  const ColorTheme& theme = color_theme("blue");
  auto& given = root.make<Frame>(root, "given", {.fill = ColorPair{"gray90", "gray13"}});
  auto& section = root.make<Frame>(given, "section", {});
  auto& nested = root.make<Frame>(section, "nested", {});
  auto& top = root.make<Frame>(root, "top", {});
  EXPECT_EQ(section.background(), theme.frame_fill);
  EXPECT_EQ(nested.background(), theme.frame_fill_nested);
  EXPECT_EQ(top.background(), theme.frame_fill);
  // The root opens dark, so Tk holds the dark color of the pair.
  EXPECT_EQ(option(section.path(), "-background"), theme.frame_fill.dark);
}

// The second root opens light through Identity while the fixture's root keeps the dark default.
// Switching either one recolors only its own widgets.
TEST_F(PaletteTest, EachRootWindowOpensInItsOwnModeAndSwitchesAlone) {
  RootWindow second(Identity{.appearance = Appearance::Light});
  auto& first_frame = root.make<Frame>(root, "frame", {});
  auto& second_frame = second.make<Frame>(second, "frame", {});
  const ColorPair& fill = root.theme().frame_fill;
  const auto second_fill = [&] {
    return tcl_call(second.interp(), {second_frame.path(), "cget", "-background"});
  };
  EXPECT_EQ(root.appearance(), Appearance::Dark);  // the default
  EXPECT_EQ(second_fill(), fill.light);
  second.set_appearance(Appearance::Dark);
  EXPECT_EQ(second_fill(), fill.dark);
  EXPECT_EQ(option(first_frame.path(), "-background"), fill.dark);
  root.set_appearance(Appearance::Light);
  EXPECT_EQ(option(first_frame.path(), "-background"), fill.light);
  EXPECT_EQ(second_fill(), fill.dark);
}

TEST_F(PaletteTest, OnlyBlueExists) {
  // Compares addresses: the root uses the very object color_theme("blue") returns. An unknown name
  // throws from color_theme and from the RootWindow constructor alike.
  EXPECT_EQ(&root.theme(), &color_theme("blue"));
  EXPECT_THROW(color_theme("green"), std::invalid_argument);
  EXPECT_THROW(RootWindow(Identity{.color_theme = "green"}), std::invalid_argument);
}

}  // namespace
}  // namespace tovrel::kit
