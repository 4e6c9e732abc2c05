#include "kit/widgets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kit/corners.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"
#ifdef _WIN32
#include <windows.h>
#else
#include "support/x_input.h"
#endif

namespace tovrel::kit {
namespace {

const std::vector<std::string> coins = {"سکه امامی", "سکه بهار آزادی", "نیم سکه", "ربع سکه",
                                        "سکه گرمی"};

#ifdef _WIN32
// Returns the text on the system clipboard, as another program would paste it.
std::string system_clipboard_text() {
  std::string text;
  if (OpenClipboard(nullptr) == 0) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data)); wide != nullptr) {
      const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
      if (size > 1) {
        text.resize(static_cast<std::size_t>(size - 1));
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
      }
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// Returns the darkness (0 white to 765 black) of each pixel column of the Tk
// window `path` as the screen shows it.
std::vector<int> column_darkness(Tcl_Interp* tcl, const std::string& path) {
  const auto window =
      reinterpret_cast<HWND>(std::stoull(tcl_call(tcl, {"winfo", "id", path}), nullptr, 16));
  const int width = std::stoi(tcl_call(tcl, {"winfo", "width", path}));
  const int height = std::stoi(tcl_call(tcl, {"winfo", "height", path}));
  std::vector<int> darkness(static_cast<std::size_t>(width), 0);
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const unsigned char*>(bits);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned char* bgr = pixels + static_cast<std::size_t>((y * width + x) * 4);
        darkness[static_cast<std::size_t>(x)] += 765 - bgr[0] - bgr[1] - bgr[2];
      }
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return darkness;
}
#endif

std::vector<int> pixel(Tcl_Interp* tcl, const std::string& image, int x, int y) {
  std::istringstream values(tcl_call(tcl, {image, "get", x, y}));
  std::vector<int> rgb(3);
  values >> rgb[0] >> rgb[1] >> rgb[2];
  return rgb;
}

class WidgetsTest : public ::testing::Test {
 protected:
  std::string call(std::initializer_list<TclWord> words) { return tcl_call(root.interp(), words); }
  RootWindow root;
};

// Tests that take the keyboard focus or a selection use what every program
// on the display shares; the build gives every test of a *SharedInputTest
// suite one lock, so that no other test process takes it in between.
using WidgetsSharedInputTest = WidgetsTest;

TEST_F(WidgetsTest, PathsNameTheWholeTree) {
  auto& main_frame = root.make<Frame>(root, "main_frame", {.corner_radius = 15});
  auto& price_frame = root.make<Frame>(main_frame, "price_frame", {.corner_radius = 12});
  auto& coin_entry = root.make<Entry>(price_frame, "coin_entry", {.text_variable = "coin_price"});
  EXPECT_EQ(coin_entry.path(), ".main_frame.price_frame.coin_entry");
  EXPECT_EQ(coin_entry.input_path(), ".main_frame.price_frame.coin_entry.input");
  EXPECT_EQ(call({"winfo", "class", coin_entry.input_path()}), "Entry");
  EXPECT_EQ(call({"winfo", "exists", coin_entry.path()}), "1");
}

TEST_F(WidgetsTest, ComboBoxRunsCommandOnlyOnPicks) {
  std::vector<std::string> picked;
  auto& combo = root.make<ComboBox>(
      root, "coin_type",
      {.values = coins, .command = [&](const std::string& value) { picked.push_back(value); }});
  combo.set(coins[0]);
  EXPECT_EQ(combo.get(), coins[0]);
  EXPECT_TRUE(picked.empty());

  combo.pick(coins[0]);  // the value already shown
  EXPECT_EQ(picked, std::vector<std::string>{coins[0]});

  call({combo.menu_path(), "invoke", 1});
  ASSERT_EQ(picked.size(), 2U);
  EXPECT_EQ(picked[1], coins[1]);
  EXPECT_EQ(combo.get(), coins[1]);
  EXPECT_EQ(call({combo.path() + ".value", "cget", "-text"}), root.display_text(coins[1]));

  EXPECT_EQ(call({combo.menu_path(), "index", "end"}), "4");
  for (int i = 0; i < 5; ++i) {
    const auto index = static_cast<std::size_t>(i);
    EXPECT_EQ(call({combo.menu_path(), "entrycget", i, "-label"}), root.display_text(coins[index]));
  }
}

TEST_F(WidgetsSharedInputTest, ComboBoxTakesNoTyping) {
  auto& combo = root.make<ComboBox>(root, "coin_type", {.values = coins});
  combo.set(coins[2]);
  root.make<Frame>(root, "spacer", {}).pack();
  combo.pack();
  root.update();
  call({"focus", "-force", combo.path()});
  call({"event", "generate", combo.path(), "<KeyPress>", "-keysym", "a"});
  EXPECT_EQ(combo.get(), coins[2]);
  EXPECT_EQ(call({"winfo", "class", combo.path()}), "Frame");  // nothing to type into
}

TEST_F(WidgetsTest, DisabledTextBoxIgnoresChanges) {
  auto& box = root.make<TextBox>(root, "result_label", {.height = 110});
  box.insert("end", "خط اول\n");
  box.insert("end", "second");
  box.insert("1.0", "zero\n");
  EXPECT_EQ(box.get(), "zero\nخط اول\nsecond");
  EXPECT_EQ(call({box.text_path(), "get", "1.0", "end-1c"}),
            root.display_text("zero\nخط اول\nsecond"));

  box.set_state("disabled");
  box.delete_text("1.0", "end");
  box.insert("end", "ignored");
  EXPECT_EQ(box.get(), "zero\nخط اول\nsecond");
  EXPECT_EQ(call({box.text_path(), "get", "1.0", "end-1c"}),
            root.display_text("zero\nخط اول\nsecond"));

  box.set_state("normal");
  box.delete_text("1.0", "end");
  box.insert("end", "نتیجه");
  box.tag_add("right", "1.0", "end");
  box.tag_configure_justify("right", "center");
  box.set_state("disabled");
  EXPECT_EQ(box.get(), "نتیجه");
  EXPECT_EQ(call({box.text_path(), "tag", "cget", "right", "-justify"}), "center");
  EXPECT_EQ(call({box.text_path(), "tag", "ranges", "right"}), "1.0 2.0");
}

// What a paste receives from the result box: the logical text of the
// selected characters, through the clipboard as other programs read it; on
// X11 also as the PRIMARY selection, through Tk's own selection commands and
// through the X server from another client, as UTF8_STRING and, where
// Latin-1 holds it, as STRING.
TEST_F(WidgetsSharedInputTest, CopyFromTheTextBoxGivesTheLogicalText) {
  auto& box = root.make<TextBox>(root, "result_label", {.height = 110});
  box.pack();
  box.insert(
      "1.0",
      "🟡 حباب متعادل\n📌 قیمت واقعی: 103,551,803 تومان\nprice 12");
  box.set_state("disabled");
  root.update();
#ifdef _WIN32
  // The circle and the pushpin are images there, one index each.
  EXPECT_EQ(call({"llength", call({box.text_path(), "dump", "-image", "1.0", "end"})}), "6");
#endif
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    const char* copied;
    bool is_latin1;
  };
  // Line 2 is drawn "ﻥﺎﻣﻮﺗ 103,551,803 :ﯽﻌﻗﺍﻭ ﺖﻤﯿﻗ 📌": Tk counts the pushpin
  // as two characters, so 2.0 to 2.33 is the whole line.
  const Case cases[] = {
      {"first line", "1.0", "1.end", "🟡 حباب متعادل", false},
      {"second line, drawn right end first", "2.0", "2.33", "📌 قیمت واقعی: 103,551,803 تومان",
       false},
      {"the number alone", "2.6", "2.17", "103,551,803", true},
      {"the drawn left end: the last word", "2.0", "2.5", "تومان", false},
      {"two lines and a line feed", "2.6", "3.5", "📌 قیمت واقعی: 103,551,803\nprice", false},
      {"everything up to Tk's own last line feed", "1.0", "end",
       "🟡 حباب متعادل\n📌 قیمت واقعی: 103,551,803 تومان\nprice 12",
       false},
      {"latin line", "3.0", "3.end", "price 12", true},
  };
  const std::string text = box.text_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    call({text, "tag", "remove", "sel", "1.0", "end"});
    call({text, "tag", "add", "sel", c.from, c.to});
    EXPECT_EQ(box.selected_text(), c.copied);
#ifdef _WIN32
    call({"event", "generate", text, "<<Copy>>"});
    // Lines end in CR LF on the Windows clipboard.
    std::string expected = c.copied;
    for (std::size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2) {
      expected.insert(at, "\r");
    }
    EXPECT_EQ(system_clipboard_text(), expected);
#else
    EXPECT_EQ(call({"selection", "get", "-type", "UTF8_STRING"}), c.copied);
    const auto pasted =
        tovrel::testing::convert_selection("PRIMARY", "UTF8_STRING", [&] { root.update(); });
    EXPECT_EQ(pasted, c.copied);
    if (c.is_latin1) {
      EXPECT_EQ(call({"selection", "get", "-type", "STRING"}), c.copied);
    } else {
      EXPECT_THROW(call({"selection", "get", "-type", "STRING"}), TclError);
      EXPECT_EQ(tovrel::testing::convert_selection("PRIMARY", "STRING", [&] { root.update(); }),
                std::nullopt);
    }

    call({"event", "generate", text, "<<Copy>>"});
    EXPECT_EQ(call({"clipboard", "get", "-type", "UTF8_STRING"}), c.copied);
    EXPECT_EQ(
        tovrel::testing::convert_selection("CLIPBOARD", "UTF8_STRING", [&] { root.update(); }),
        c.copied);
    if (c.is_latin1) {
      EXPECT_EQ(call({"clipboard", "get"}), c.copied);
    } else {
      EXPECT_THROW(call({"clipboard", "get", "-type", "STRING"}), TclError);
    }
#endif
  }
  // A copy without a selection leaves the clipboard alone.
  call({text, "tag", "remove", "sel", "1.0", "end"});
  call({"event", "generate", text, "<<Copy>>"});
#ifdef _WIN32
  EXPECT_EQ(system_clipboard_text(), "price 12");
#else
  EXPECT_EQ(call({"clipboard", "get", "-type", "UTF8_STRING"}), "price 12");
#endif
}

#ifdef _WIN32
// GDI reorders each run of Persian letters it is given by itself: the visual
// form the kit hands Tk must come out glyph after glyph as it stands, as each
// glyph drawn alone shows it.
TEST_F(WidgetsTest, LabelsDrawTheVisualFormAsItStands) {
  const std::string logical = "صد";
  const std::string drawn = root.display_text(logical);
  ASSERT_EQ(drawn, "\uFEAA\uFEBB");  // final dal, then initial sad (read from the right)
  const std::vector<std::string> texts = {drawn, "\uFEAA", "\uFEBB"};
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto& label = root.make<Label>(root, "order_label_" + std::to_string(i),
                                   {.text = i == 0 ? logical : "", .font = Font{"", 40}});
    if (i > 0) call({label.path(), "configure", "-text", texts[i]});
    call({label.path(), "configure", "-padx", 0, "-background", "white", "-foreground", "black"});
    label.pack();
    paths.push_back(label.path());
  }
  root.update();
  const std::vector<int> whole = column_darkness(root.interp(), paths[0]);
  const std::vector<int> dal = column_darkness(root.interp(), paths[1]);
  const std::vector<int> sad = column_darkness(root.interp(), paths[2]);
  ASSERT_EQ(whole.size(), dal.size() + sad.size());
  const auto distance = [&](const std::vector<int>& left, const std::vector<int>& right) {
    std::vector<int> joined = left;
    joined.insert(joined.end(), right.begin(), right.end());
    long total = 0;
    for (std::size_t x = 0; x < whole.size(); ++x) total += std::abs(whole[x] - joined[x]);
    return total;
  };
  EXPECT_LT(distance(dal, sad) * 4, distance(sad, dal));
}

// Whatever Tk places after a run of text, it places where its measure of
// the run ends. A bar after each form text, once drawn in the same run and
// once as a text of its own at the measured width, lands on the same pixel
// column only when Tk measures each run as wide as it draws it. Under Wine
// it catches a Tk that lets the system shape what it draws but not what it
// measures (Tk as released), not kerning: Wine's measure applies none.
TEST_F(WidgetsTest, RunsMeasureAsTheyDraw) {
  std::vector<std::string> texts = coins;
  texts.insert(texts.end(), {"۱۲٬۳۴۵٬۰۰۰ تومان", "آخرین بروزرسانی: ۱۴:۳۰", "حباب سکه",
                             "سکه 🪙 امامی"});
  const std::string font = root.font_spec(Font{"", 20});
  std::vector<std::string> paths;
  for (const char* name : {"run_whole", "run_split"}) {
    auto& canvas = root.make<Canvas>(root, name, {.height = 40});
    call({canvas.path(), "configure", "-width", 400, "-background", "white", "-borderwidth", 0});
    canvas.pack();
    paths.push_back(canvas.path());
  }
  const auto last_inked = [](const std::vector<int>& columns) {
    std::size_t last = 0;
    for (std::size_t x = 0; x < columns.size(); ++x) {
      if (columns[x] > 0) last = x;
    }
    return last;
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string drawn = root.display_text(text);
    const int measured = std::stoi(call({"font", "measure", font, drawn}));
    for (const std::string& path : paths) call({path, "delete", "all"});
    const auto put = [&](const std::string& path, int x, const std::string& what) {
      call({path, "create", "text", x, 20, "-anchor", "w", "-text", what, "-font", font, "-fill",
            "black"});
    };
    put(paths[0], 10, drawn + "|");
    put(paths[1], 10, drawn);
    put(paths[1], 10 + measured, "|");
    root.update();
    const std::vector<int> whole = column_darkness(root.interp(), paths[0]);
    const std::vector<int> split = column_darkness(root.interp(), paths[1]);
    ASSERT_EQ(whole.size(), split.size());
    // The bar ends the ink, past the measured text.
    EXPECT_GT(last_inked(split), static_cast<std::size_t>(10 + measured));
    EXPECT_EQ(last_inked(whole), last_inked(split)) << "measured width " << measured;
    EXPECT_EQ(whole, split);
  }
}
#endif

TEST_F(WidgetsTest, LabelFollowsItsVariable) {
  set_global_var(root.interp(), "last_update_time", "⏰ آخرین بروزرسانی: دریافت نشده");
  auto& label = root.make<Label>(root, "update_label", {.text_variable = "last_update_time"});
  const std::string shown_path = label.path();
  // Each text here has its emoji at the right end as drawn.
  const auto expect_shown = [&](const std::string& logical,
                                [[maybe_unused]] const std::string& emoji) {
    std::string drawn = root.display_text(logical);
#ifdef _WIN32
    // There the emoji is the label's image instead.
    ASSERT_EQ(drawn.substr(drawn.size() - emoji.size()), emoji);
    drawn.erase(drawn.size() - emoji.size());
    EXPECT_EQ(call({shown_path, "cget", "-compound"}), "right");
    EXPECT_NE(call({shown_path, "cget", "-image"}), "");
#endif
    EXPECT_EQ(call({shown_path, "cget", "-text"}), drawn);
  };
  EXPECT_EQ(label.text(), "⏰ آخرین بروزرسانی: دریافت نشده");
  expect_shown("⏰ آخرین بروزرسانی: دریافت نشده", "⏰");

  set_global_var(root.interp(), "last_update_time", "🌙 [x] سلام");
  EXPECT_EQ(label.text(), "🌙 [x] سلام");
  expect_shown("🌙 [x] سلام", "🌙");

  label.set_text("done");
  EXPECT_EQ(get_global_var(root.interp(), "last_update_time"), "done");
  EXPECT_EQ(call({shown_path, "cget", "-text"}), "done");
  EXPECT_EQ(call({shown_path, "cget", "-image"}), "");
}

#ifdef _WIN32
// GDI draws no color emoji: the program's own are drawn from images, beside
// the text they end, without changing the logical text.
TEST_F(WidgetsTest, EmojiAtTheEndsOfALineAreImages) {
  struct Case {
    const char* name;
    const char* logical;
    const char* compound;  // of the label's own image
    bool has_right_emoji;  // a second image, at the right
  };
  const Case cases[] = {
      {"one, drawn at the right", "🪙 انس ($)", "right", false},
      {"one, glued to its word", "💲دلار", "right", false},
      {"one at each end", "⏳ در حال دریافت اطلاعات ⏳", "left", true},
      {"latin, at the right", "ok 🌙", "right", false},
      {"in the middle: left as text", "سکه 🌙 طلا", "none", false},
      {"none", "قیمت سکه (تومان)", "none", false},
  };
  auto& label = root.make<Label>(root, "emoji_label", {.text = ""});
  label.pack();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label.set_text(c.logical);
    root.update();
    EXPECT_EQ(label.text(), c.logical);
    EXPECT_EQ(call({label.path(), "cget", "-compound"}), c.compound);
    const std::string image = call({label.path(), "cget", "-image"});
    const std::string shown = call({label.path(), "cget", "-text"});
    const std::string right_emoji = label.path() + ".right_emoji";
    EXPECT_EQ(call({"winfo", "exists", right_emoji}), c.has_right_emoji ? "1" : "0");
    if (std::string(c.compound) == "none") {
      EXPECT_EQ(image, "");
      EXPECT_EQ(shown, root.display_text(c.logical));
      continue;
    }
    EXPECT_NE(image, "");
    EXPECT_EQ(shown.find("\xF0"), std::string::npos) << "an emoji left in the text";
    if (c.has_right_emoji) {
      // Inside the label at its right edge (within its padding), clear of the text.
      const int label_right = std::stoi(call({"winfo", "rootx", label.path()})) +
                              std::stoi(call({"winfo", "width", label.path()})) -
                              std::stoi(call({label.path(), "cget", "-padx"}));
      const int emoji_left = std::stoi(call({"winfo", "rootx", right_emoji}));
      EXPECT_EQ(emoji_left + std::stoi(call({"winfo", "width", right_emoji})), label_right);
      EXPECT_GE(
          emoji_left,
          std::stoi(call({"winfo", "rootx", label.path()})) +
              std::stoi(call({"image", "width", image})) +
              std::stoi(call({"font", "measure", call({label.path(), "cget", "-font"}), shown})));
    }
  }
  // A lone emoji on a button is its image alone.
  auto& button = root.make<Button>(root, "theme_button", {.text = "☀️"});
  EXPECT_EQ(call({button.path() + ".text", "cget", "-text"}), "");
  EXPECT_NE(call({button.path() + ".text", "cget", "-image"}), "");
  button.set_text("🌙");
  EXPECT_EQ(button.text(), "🌙");
  EXPECT_NE(call({button.path() + ".text", "cget", "-image"}), "");
  button.set_text("OK");
  EXPECT_EQ(call({button.path() + ".text", "cget", "-text"}), "OK");
  EXPECT_EQ(call({button.path() + ".text", "cget", "-image"}), "");
}
#endif

TEST_F(WidgetsTest, ButtonHoverSwapsColors) {
  const ColorPair fill{"#3b8ed0", "#1f6aa5"};
  const ColorPair hover{"#36719f", "#144870"};
  auto& button = root.make<Button>(
      root, "theme_button",
      {.text = "🌙", .width = 38, .height = 38, .corner_radius = 19, .fill = fill, .hover = hover});
  button.pack();
  root.update();  // Tk drops crossing events of windows not on screen
  const auto corner = [&] { return detail::corner_images(root, button.path())[0]; };
  const std::string calm_image = corner();
  EXPECT_EQ(call({button.path(), "cget", "-background"}), fill.dark);

  call({"event", "generate", button.path(), "<Enter>"});
  EXPECT_TRUE(button.is_hovered());
  EXPECT_EQ(call({button.path(), "cget", "-background"}), hover.dark);
  EXPECT_EQ(call({button.path() + ".text", "cget", "-background"}), hover.dark);
  EXPECT_NE(corner(), calm_image);

  // Moving onto the button's own label is no leaving.
  call({"event", "generate", button.path(), "<Leave>", "-detail", "NotifyInferior"});
  EXPECT_TRUE(button.is_hovered());

  call({"event", "generate", button.path(), "<Leave>"});
  EXPECT_FALSE(button.is_hovered());
  EXPECT_EQ(call({button.path(), "cget", "-background"}), fill.dark);
  EXPECT_EQ(corner(), calm_image);
}

TEST_F(WidgetsTest, ButtonClicksOnlyWhenReleasedOverIt) {
  int clicks = 0;
  auto& button = root.make<Button>(root, "calculate_button",
                                   {.text = "� محاسبه حباب", .command = [&] { ++clicks; }});
  button.pack();
  root.update();
  call({"event", "generate", button.path() + ".text", "<ButtonRelease-1>", "-rootx",
        call({"winfo", "rootx", button.path()}), "-rooty",
        call({"winfo", "rooty", button.path()})});
  EXPECT_EQ(clicks, 1);
  call({"event", "generate", button.path(), "<ButtonRelease-1>", "-rootx", 5000, "-rooty", 5000});
  EXPECT_EQ(clicks, 1);
  button.invoke();
  EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetsSharedInputTest, ButtonTakesTheFocusShowsARingAndKeysPressIt) {
  int clicks = 0;
  auto& first = root.make<Button>(root, "first_button", {.text = "x"});
  auto& theme_button = root.make<Button>(
      root, "theme_button",
      {.text = "🌙", .width = 38, .height = 38, .corner_radius = 19, .command = [&] { ++clicks; }});
  first.pack();
  theme_button.pack();
  root.update();
  EXPECT_EQ(call({"tk_focusNext", first.path()}), theme_button.path());
  const auto corner = [&] { return detail::corner_images(root, theme_button.path())[0]; };
  const std::string calm_image = corner();

  for (const Appearance mode : {Appearance::Dark, Appearance::Light}) {
    SCOPED_TRACE(mode == Appearance::Dark ? "dark" : "light");
    root.set_appearance(mode);
    const std::string ring = root.theme().focus_ring.for_mode(mode);
    call({"focus", "-force", theme_button.path()});
    root.update();
    EXPECT_TRUE(theme_button.has_focus_ring());
    EXPECT_EQ(call({theme_button.path(), "cget", "-highlightcolor"}), ring);
    // Pixel (18, 0) of the north-west corner lies on the circle's edge, in
    // the ring: nearly all ring color.
    const std::vector<int> expected =
        mode == Appearance::Dark ? std::vector<int>{253, 253, 253} : std::vector<int>{28, 28, 28};
    const auto edge = pixel(root.interp(), corner(), 18, 0);
    for (std::size_t channel = 0; channel < 3; ++channel) {
      EXPECT_NEAR(edge[channel], expected[channel], 3);
    }
    const int before = clicks;
    call({"event", "generate", theme_button.path(), "<KeyPress-space>"});
    call({"event", "generate", theme_button.path(), "<KeyPress-Return>"});
    EXPECT_EQ(clicks, before + 2);

    call({"focus", "-force", first.path()});
    root.update();
    EXPECT_FALSE(theme_button.has_focus_ring());
  }
  root.set_appearance(Appearance::Dark);
  EXPECT_EQ(corner(), calm_image);
}

// The read-only text box is reached and left by the keyboard like the fields
// around it, shows a focus ring while it has the focus, and Ctrl+A selects
// all of it for a copy.
TEST_F(WidgetsSharedInputTest, TextBoxIsATabStopWithARingAndSelectAll) {
  auto& before = root.make<Entry>(root, "before_entry", {});
  auto& box = root.make<TextBox>(root, "result_label", {.height = 80});
  auto& after = root.make<Entry>(root, "after_entry", {});
  before.pack();
  box.pack();
  after.pack();
  box.insert("1.0", "قیمت واقعی\nprice 12");
  box.set_state("disabled");
  root.update();
  const std::string text = box.text_path();
  struct Step {
    const char* key;
    std::string from;
    std::string to;
  };
  const Step steps[] = {{"<Tab>", before.input_path(), text},
                        {"<Tab>", text, after.input_path()},
                        {"<Shift-Tab>", after.input_path(), text},
                        {"<Shift-Tab>", text, before.input_path()}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.key) + " from " + step.from);
    call({"focus", "-force", step.from});
    root.update();
    call({"event", "generate", step.from, step.key});
    root.update();
    EXPECT_EQ(call({"focus"}), step.to);
  }
  for (const Appearance mode : {Appearance::Dark, Appearance::Light}) {
    root.set_appearance(mode);
    EXPECT_EQ(call({text, "cget", "-highlightthickness"}), "2");
    EXPECT_EQ(call({text, "cget", "-highlightcolor"}), root.theme().focus_ring.for_mode(mode));
    // Without the focus the ring is the box's own fill.
    EXPECT_EQ(call({text, "cget", "-highlightbackground"}), call({text, "cget", "-background"}));
  }

  call({"focus", "-force", text});
  call({"event", "generate", text, "<Control-a>"});
  EXPECT_EQ(call({text, "tag", "ranges", "sel"}), "1.0 2.8");
  EXPECT_EQ(box.selected_text(), "قیمت واقعی\nprice 12");
  call({"event", "generate", text, "<<Copy>>"});
#ifdef _WIN32
  EXPECT_EQ(system_clipboard_text(), "قیمت واقعی\r\nprice 12");
#else
  EXPECT_EQ(call({"clipboard", "get", "-type", "UTF8_STRING"}), "قیمت واقعی\nprice 12");
#endif
}

TEST_F(WidgetsSharedInputTest, ComboBoxOpensItsListFromTheKeyboard) {
  // A posted menu on Windows is the system's own, with a modal loop of its
  // own that Tk's events do not reach.
  if (call({"tk", "windowingsystem"}) != "x11") GTEST_SKIP() << "X11 menus only";
  std::vector<std::string> picked;
  auto& combo = root.make<ComboBox>(
      root, "coin_type",
      {.values = coins, .command = [&](const std::string& value) { picked.push_back(value); }});
  combo.set(coins[2]);
  combo.pack();
  root.update();
  call({"focus", "-force", combo.path()});
  root.update();
  EXPECT_EQ(call({combo.path(), "cget", "-highlightbackground"}), root.theme().focus_ring.dark);

  call({"event", "generate", combo.path(), "<KeyPress-Return>"});
  root.update();
  EXPECT_EQ(call({"winfo", "ismapped", combo.menu_path()}), "1");
  // In the list: Down to its first entry, Return to pick it.
  call({"event", "generate", combo.menu_path(), "<KeyPress-Down>"});
  call({"event", "generate", combo.menu_path(), "<KeyPress-Return>"});
  root.update();
  EXPECT_EQ(picked, std::vector<std::string>{coins[0]});
  EXPECT_EQ(combo.get(), coins[0]);
  EXPECT_EQ(call({"winfo", "ismapped", combo.menu_path()}), "0");
}

TEST_F(WidgetsTest, RoundButtonHasAntiAliasedEdge) {
  root.set_appearance(Appearance::Light);
  auto& button = root.make<Button>(root, "theme_button",
                                   {.text = "🌙",
                                    .width = 38,
                                    .height = 38,
                                    .corner_radius = 19,
                                    .fill = ColorPair{"#0000ff", "#0000ff"}});
  root.make<Frame>(root, "other", {});
  root.set_appearance(Appearance::Dark);  // outside: gray14, 36 36 36
  const auto images = detail::corner_images(root, button.path());
  const std::string& image = images[0];
  EXPECT_EQ(call({"image", "width", image}), "19");
  EXPECT_EQ(call({"image", "height", image}), "19");
  EXPECT_EQ(pixel(root.interp(), image, 0, 0), (std::vector<int>{36, 36, 36}));
  EXPECT_EQ(pixel(root.interp(), image, 18, 18), (std::vector<int>{0, 0, 255}));
  // Pixel (5, 5) lies 19.09 px from the centre (19, 19): about 41 % covered.
  const auto edge = pixel(root.interp(), image, 5, 5);
  EXPECT_NEAR(edge[2], 36 * 0.59 + 255 * 0.41, 3);
  EXPECT_NEAR(edge[0], 36 * 0.59, 3);
  // The four corners make one circle: the others mirror the first.
  const std::string& south_east = images[3];
  EXPECT_EQ(pixel(root.interp(), south_east, 13, 13), edge);
  EXPECT_EQ(call({"winfo", "reqwidth", button.path()}), "38");
  EXPECT_EQ(call({"winfo", "reqheight", button.path()}), "38");
}

TEST_F(WidgetsTest, EntryShowsItsVariableUnshaped) {
  set_global_var(root.interp(), "gold_price", "2,650.45");
  auto& entry = root.make<Entry>(
      root, "gold_entry", {.text_variable = "gold_price", .height = 38, .font = Font{"Arial", 12}});
  EXPECT_EQ(call({entry.input_path(), "get"}), "2,650.45");
  EXPECT_EQ(call({entry.input_path(), "cget", "-justify"}), "center");
  EXPECT_EQ(call({"winfo", "reqheight", entry.path()}), "38");
  set_global_var(root.interp(), "gold_price", "سلام");
  EXPECT_EQ(call({entry.input_path(), "get"}), "سلام");
}

TEST_F(WidgetsTest, BindingsRunOnLeftClickOnly) {
  int clicks = 0;
  auto& label = root.make<Label>(root, "footer_label", {.text = "x", .cursor = "hand2"});
  label.bind("<Button-1>", [&] { ++clicks; });
  label.pack();
  root.update();
  call({"event", "generate", label.path(), "<Button-1>"});
  call({"event", "generate", label.path(), "<Button-3>"});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(call({label.path(), "cget", "-cursor"}), "hand2");
}

TEST_F(WidgetsTest, CanvasBackgroundFollowsTheMode) {
  auto& canvas = root.make<Canvas>(root, "gradient_canvas",
                                   {.height = 45, .background = ColorPair{"gray86", "gray17"}});
  EXPECT_EQ(call({canvas.path(), "cget", "-background"}), "gray17");
  EXPECT_EQ(call({canvas.path(), "cget", "-height"}), "45");
  root.set_appearance(Appearance::Light);
  EXPECT_EQ(call({canvas.path(), "cget", "-background"}), "gray86");
  root.set_appearance(Appearance::Dark);
  EXPECT_EQ(call({canvas.path(), "cget", "-background"}), "gray17");
}

TEST_F(WidgetsTest, CanvasDrawsOneLinePerColumn) {
  auto& canvas = root.make<Canvas>(root, "gradient_canvas", {.height = 45});
  canvas.draw_columns({"#00ff00", "#ffff00", "#ff0000"}, 0, 30);
  EXPECT_EQ(call({canvas.path(), "find", "all"}), "1 2 3");
  EXPECT_EQ(call({canvas.path(), "coords", "3"}), "2.0 0.0 2.0 30.0");
  EXPECT_EQ(call({canvas.path(), "itemcget", "2", "-fill"}), "#ffff00");
  EXPECT_EQ(call({canvas.path(), "itemcget", "2", "-width"}), "1.0");
}

TEST_F(WidgetsTest, WidgetDestroyedBeforeItsRootLeavesNoCallbacks) {
  int clicks = 0;
  {
    Label label(root, "short_lived", {.text = "x", .text_variable = "short"});
    label.bind("<Button-1>", [&] { ++clicks; });
  }
  EXPECT_EQ(call({"winfo", "exists", ".short_lived"}), "0");
  set_global_var(root.interp(), "short", "written after");  // no trace left behind
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace tovrel::kit
