// The main form, the appearance switch and the resize handler.
#ifdef _WIN32
#include <windows.h>
#endif

#include <cmath>

#include "app_fixture.h"
#include "kit/corners.h"
#include "kit/palette.h"
#include "own_display.h"

namespace tovrel::testing {
namespace {

TEST_F(AppTest, FormTreeCarriesTheAttributeNames) {
  all_mirrors(closed_reply());
  start();
  constexpr const char* paths[] = {
      ".header_frame.title_label",
      ".header_frame.theme_button",
      ".main_frame.coin_frame.coin_label",
      ".main_frame.coin_frame.combo_container.coin_type",
      ".main_frame.price_frame.price_title",
      ".main_frame.price_frame.coin_label",
      ".main_frame.price_frame.coin_entry",
      ".main_frame.price_frame.price_row_frame.gold_container.gold_entry",
      ".main_frame.price_frame.price_row_frame.dollar_container.dollar_entry",
      ".main_frame.buttons_frame.calculate_button",
      ".main_frame.buttons_frame.get_rates_button",
      ".main_frame.result_frame.result_label",
      ".main_frame.result_frame.canvas_container.gradient_canvas",
      ".main_frame.result_frame.gradient_status_label",
      ".footer_frame.update_label",
      ".footer_frame.footer_label",
  };
  for (const char* path : paths) EXPECT_EQ(call({"winfo", "exists", path}), "1") << path;
  EXPECT_EQ(call({"pack", "slaves", "."}), ".header_frame .main_frame .footer_frame");
}

class ScreenTest : public AppTest {
 protected:
  // Starts the window as the program opens it on a screen of this size,
  // after a good read with the update notice and a result, and checks that
  // every line that shows something is on the screen (not unmapped by the
  // packer for want of room), lies wholly inside the window, and inside the
  // screen where the window fits. Runs in a child process: reports what it
  // saw on standard error.
  // Returns whether the window, with its frame, fits the screen.
  bool check_every_line_shows(int screen_width, int screen_height) {
    all_mirrors(json_reply(good_feed_document()));
    server.set_reply("status.localhost", json_reply(R"({"version":"2.0"})"));
    start();
    check(app->message_label != nullptr, "no update notice");
    check(!app->result_label->get().empty(), "no result");
    app->update();
    const int left = number("rootx", ".");
    const int top = number("rooty", ".");
    const int right = left + number("width", ".");
    const int bottom = top + number("height", ".");
    // With the frame a window manager draws around it (a caption above, a
    // border as wide as the sides' below), which "winfo x" and "y" place.
    const int border = left - number("x", ".");
    const int outer_height = bottom - number("y", ".") + border;
    const bool fits_screen =
        outer_height <= screen_height && right - left + 2 * border <= screen_width;
    std::vector<std::string> pending = {"."};
    int checked = 0;
    while (!pending.empty()) {
      const std::string path = pending.back();
      pending.pop_back();
      for (const std::string& child : call_list({"winfo", "children", path})) {
        pending.push_back(child);
      }
      const std::string kind = call({"winfo", "class", path});
      if (kind != "Label" && kind != "Entry" && kind != "Text" && kind != "Canvas") continue;
      ++checked;
      const int x = number("rootx", path);
      const int y = number("rooty", path);
      const int width = number("width", path);
      const int height = number("height", path);
      const std::string where = path + " at " + std::to_string(x) + "," + std::to_string(y) + " " +
                                std::to_string(width) + "x" + std::to_string(height);
      check(call({"winfo", "ismapped", path}) == "1", where + " is not shown");
      check(x >= left && y >= top && x + width <= right && y + height <= bottom &&
                height >= number("reqheight", path),
            where + " is cut by the window " + call({"wm", "geometry", "."}));
      check(!fits_screen ||
                (left >= 0 && top >= 0 && right <= screen_width && bottom <= screen_height),
            where + " lies off the screen");
      const std::string parent = call({"winfo", "parent", path});
      const int parent_x = number("rootx", parent);
      const int parent_y = number("rooty", parent);
      check(x >= parent_x && y >= parent_y && x + width <= parent_x + number("width", parent) &&
                y + height <= parent_y + number("height", parent),
            where + " is cut by " + parent);
      if (kind == "Label") {
        check(width >= number("reqwidth", path), where + " is narrower than its text");
      } else {
        // The fields scroll sideways only; the result box either way.
        for (const char* view : {"xview", "yview"}) {
          if (kind == "Canvas" || (kind == "Entry" && view == std::string_view("yview"))) continue;
          const std::vector<std::string> shown = call_list({path, view});
          check(shown.size() == 2 && std::stod(shown[0]) == 0 && std::stod(shown[1]) == 1,
                where + " shows " + call({path, view}) + " of its text (" + view + ")");
        }
      }
    }
    check(checked >= 20, "only " + std::to_string(checked) + " lines found");
    return fits_screen;
  }

  int number(const char* what, const std::string& path) {
    return std::stoi(call({"winfo", what, path}));
  }
};

// Each screen, its window as the program opens it there.
TEST_F(ScreenTest, EveryLineShowsOnEachScreen) {
  struct Screen {
    int width;
    int height;
  };
  constexpr Screen screens[] = {{1920, 1080}, {1366, 768}, {1280, 720}, {1024, 600}};
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Screen& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
#ifdef _WIN32
    // Wine's desktop is the size the test scripts gave it.
    if (screen.width != 1920) continue;
#endif
    const auto body = [&] {
      check_every_line_shows(screen.width, screen.height);
      app.reset();
      return 0;
    };
    EXPECT_EXIT(exit_on_own_display(body, screen.width, screen.height),
                ::testing::ExitedWithCode(0), "^$");
  }
}

#ifdef _WIN32
// Gives the Wine prefix's user the DPI `dpi` (HKCU\Control Panel\Desktop
// LogPixels, which each Wine program reads as it starts) for the life of this
// object, then what was there before.
class PrefixDpi {
 public:
  explicit PrefixDpi(DWORD dpi) {
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                    KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
    DWORD size = sizeof old_;
    had_value_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(&old_), &size) == ERROR_SUCCESS;
    RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                   sizeof dpi);
  }
  ~PrefixDpi() {
    if (had_value_) {
      RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_),
                     sizeof old_);
    } else {
      RegDeleteValueW(key_, L"LogPixels");
    }
    RegCloseKey(key_);
  }
  PrefixDpi(const PrefixDpi&) = delete;
  PrefixDpi& operator=(const PrefixDpi&) = delete;

 private:
  HKEY key_ = nullptr;
  DWORD old_ = 0;
  bool had_value_ = false;
};
#endif

// Each DPI a desktop publishes (Xft.dpi on X11, the display's DPI on
// Windows), on a screen a user with it would have: the window opens at its
// scale, and every line shows as at 96 DPI. Under Wine the desktop is the
// one the test scripts gave (1920x1080), whatever the DPI; the other
// programs of the prefix would see the DPI too, so ctest runs this alone.
TEST_F(ScreenTest, EveryLineShowsAtEachDpi) {
  struct Case {
    int dpi;
    int width;
    int height;
  };
#ifdef _WIN32
  constexpr Case cases[] = {
      {96, 1920, 1080}, {120, 1920, 1080}, {144, 1920, 1080}, {192, 1920, 1080}};
#else
  // 144 both on a 2880x1620 panel and on a 1080p laptop at 150 %, where the
  // scaled minimum height would not fit the screen.
  constexpr Case cases[] = {
      {96, 1920, 1080}, {144, 2880, 1620}, {144, 1920, 1080}, {192, 3840, 2160}};
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " DPI on " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    const double scale = c.dpi / 96.0;
    const auto body = [&] {
      // Even where the scaled minimum height is more than the screen has.
      check(check_every_line_shows(c.width, c.height), "a window off the screen");
      check(app->scale() == scale, "read a scale of " + std::to_string(app->scale()));
      // The window's width (500 at 96 DPI) and the corner images, drawn
      // at the scaled radius (15 at 96 DPI).
      const int width = number("width", ".");
      check(std::abs(width - 500 * scale) <= 1, "a window " + std::to_string(width) + " wide");
      for (const std::string& image : kit::detail::corner_images(*app, app->main_frame->path())) {
        const std::string size = call({"image", "width", image});
        check(std::abs(std::stoi(size) - 15 * scale) <= 0.5, "a corner " + size + " wide");
      }
      // The gauge's value: its figures, from the top of its line down to
      // the baseline, lie inside the canvas.
      const std::string canvas = app->gradient_canvas->path();
      const std::vector<std::string> items = call_list({canvas, "find", "all"});
      check(!items.empty(), "an empty gauge");
      if (!items.empty()) {
        const std::string value = items.back();
        const std::vector<std::string> box = call_list({canvas, "bbox", value});
        const std::string font = call({canvas, "itemcget", value, "-font"});
        const int top = std::stoi(box.at(1));
        const int baseline = top + std::stoi(call({"font", "metrics", font, "-ascent"}));
        check(top >= 0 && baseline <= number("height", canvas),
              "the gauge's value from " + std::to_string(top) + " to its baseline at " +
                  std::to_string(baseline) + " on a canvas " + call({"winfo", "height", canvas}) +
                  " high");
      }
      app.reset();
      return 0;
    };
#ifdef _WIN32
    const PrefixDpi dpi(static_cast<DWORD>(c.dpi));
#endif
    EXPECT_EXIT(exit_on_own_display(body, c.width, c.height, c.dpi), ::testing::ExitedWithCode(0),
                "^$");
  }
}

TEST_F(AppTest, FormStartsWithItsTextsAndStates) {
  all_mirrors(closed_reply());
  start();
  EXPECT_EQ(app->theme_button->text(), "🌙");
  EXPECT_EQ(app->coin_type->get(), "سکه امامی");
  EXPECT_EQ(app->calculate_button->text(), "\uFFFD محاسبه حباب");
  EXPECT_EQ(app->get_rates_button->text(), "\uFFFD دریافت قیمت لحظه\u200cای");
  EXPECT_EQ(app->result_label->get(), "");
  EXPECT_EQ(call({app->result_label->text_path(), "cget", "-state"}), "disabled");
  EXPECT_EQ(app->gradient_status_label->text(), "");
  EXPECT_EQ(call({app->gradient_canvas->path(), "find", "all"}), "");
  EXPECT_EQ(app->footer_label->text().substr(app->footer_label->text().size() - 5), "1.4.2");
  EXPECT_EQ(call({app->gradient_canvas->path(), "cget", "-background"}),
            app->theme().frame_fill.dark);
  EXPECT_EQ(call({app->coin_entry->input_path(), "cget", "-textvariable"}), "coin_price");
}

TEST_F(AppTest, LayoutPlacesHalvesRightToLeftAndWidensWithTheWindow) {
  all_mirrors(closed_reply());
  start();
  auto x_of = [this](const std::string& path) { return std::stoi(call({"winfo", "rootx", path})); };
  auto width_of = [this](const std::string& path) {
    return std::stoi(call({"winfo", "width", path}));
  };
  for (const char* geometry : {"500x770+0+0", "800x900+0+0"}) {
    SCOPED_TRACE(geometry);
    app->set_geometry(geometry);
    app->update();
    EXPECT_LT(x_of(app->theme_button->path()), x_of(".header_frame.title_label"));
    EXPECT_LT(x_of(app->dollar_entry->path()), x_of(app->gold_entry->path()));
    EXPECT_EQ(width_of(app->dollar_entry->path()), width_of(app->gold_entry->path()));
    EXPECT_LT(x_of(app->calculate_button->path()), x_of(app->get_rates_button->path()));
    EXPECT_EQ(width_of(app->calculate_button->path()), width_of(app->get_rates_button->path()));
    // The sections keep their natural heights; the footer stays at the bottom.
    EXPECT_EQ(call({"winfo", "height", app->result_frame->path()}),
              call({"winfo", "reqheight", app->result_frame->path()}));
    EXPECT_EQ(std::stoi(call({"winfo", "y", ".footer_frame"})) +
                  std::stoi(call({"winfo", "height", ".footer_frame"})) + 8,
              std::stoi(call({"winfo", "height", "."})));
  }
  EXPECT_GT(app->gradient_canvas->width(), 700);
}

TEST_F(AppTest, CoinPicksEachStartOneReadAndSettingTheValueStartsNone) {
  all_mirrors(json_reply(good_feed_document()));
  start();
  server.clear_log();

  app->coin_type->set("نیم سکه");
  EXPECT_TRUE(mirrors_asked().empty());

  app->coin_type->pick("نیم سکه");  // the value already shown
  EXPECT_EQ(mirrors_asked().size(), 1U);
  EXPECT_EQ(app->text_of("coin_price"), "600,000,000");

  // A pick through the real drop-down menu entry.
  call({app->coin_type->menu_path(), "invoke", 3});
  EXPECT_EQ(mirrors_asked().size(), 2U);
  EXPECT_EQ(app->coin_type->get(), "ربع سکه");
  EXPECT_EQ(app->text_of("coin_price"), "350,000,000");
}

TEST_F(AppTest, TypedTextsAreShownLiterallyAndRunNothing) {
  all_mirrors(closed_reply());
  start();
  constexpr const char* texts[] = {"[exit 3]", "$env(HOME)", "{", "\\", "\"; exit 4", "[set x"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    app->set_text_of("coin_price", text);
    app->update();
    EXPECT_EQ(call({app->coin_entry->input_path(), "get"}), text);
    app->gradient_status_label->set_text(text);
    EXPECT_EQ(app->gradient_status_label->text(), text);
    EXPECT_EQ(call({app->gradient_status_label->path(), "cget", "-text"}), text);
  }
}

TEST_F(AppSharedInputTest, ResultBoxIgnoresTyping) {
  all_mirrors(closed_reply());
  start();
  const std::string text_path = app->result_label->text_path();
  call({"focus", "-force", text_path});
  call({"event", "generate", text_path, "<KeyPress>", "-keysym", "a"});
  call({text_path, "insert", "end", "typed"});
  EXPECT_EQ(call({text_path, "get", "1.0", "end-1c"}), "");
}

TEST_F(AppSharedInputTest, TabGoesRightToLeftAndKeysPressWhatHasTheFocus) {
  all_mirrors(closed_reply());
  start();
  const std::vector<std::string> expected = {
      app->theme_button->path(),     app->coin_type->path(),          app->coin_entry->input_path(),
      app->gold_entry->input_path(), app->dollar_entry->input_path(), app->get_rates_button->path(),
      app->calculate_button->path(), app->result_label->text_path()};
  std::vector<std::string> order;
  std::string window = expected.front();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    order.push_back(window);
    window = call({"tk_focusNext", window});
  }
  EXPECT_EQ(order, expected);
  EXPECT_EQ(window, expected.front());  // and round again

  // Return in a price field calculates.
  type_prices("4,000", "110,000", "110,000,000");
  for (kit::Entry* entry : {app->coin_entry, app->gold_entry, app->dollar_entry}) {
    app->result_label->set_state("normal");
    app->result_label->delete_text("1.0", "end");
    app->result_label->set_state("disabled");
    call({"focus", "-force", entry->input_path()});
    call({"event", "generate", entry->input_path(), "<KeyPress-Return>"});
    EXPECT_EQ(app->result_label->get().rfind("🟡", 0), 0U) << entry->path();
  }
  // Space on the focused get-rates button reads the prices.
  messages.clear();
  server.clear_log();
  call({"focus", "-force", app->get_rates_button->path()});
  call({"event", "generate", app->get_rates_button->path(), "<KeyPress-space>"});
  EXPECT_EQ(mirrors_asked().size(), 5U);
  EXPECT_EQ(messages, (std::vector<Message>{{"خطا", connection_message}}));
}

TEST_F(AppTest, OnlyALeftClickOnTheCreditLineOpensTheMakersPage) {
  all_mirrors(closed_reply());
  start();
  const std::string footer = app->footer_label->path();
  call({"event", "generate", footer, "<Button-3>"});
  call({"event", "generate", footer, "<Button-2>"});
  call({"event", "generate", app->update_label->path(), "<Button-1>"});
  EXPECT_TRUE(opened_urls.empty());
  call({"event", "generate", footer, "<Button-1>"});
  EXPECT_EQ(opened_urls, std::vector<std::string>{"https://maker.localhost/tovrel/"});
}

TEST_F(AppTest, ThemeButtonSwitchesTheWholeWindowAndBack) {
  all_mirrors(closed_reply());
  start();
  const std::string canvas = app->gradient_canvas->path();
  const auto& fill = app->theme().frame_fill;

  app->theme_button->invoke();
  EXPECT_EQ(app->current_theme(), "light");
  EXPECT_EQ(app->appearance(), kit::Appearance::Light);
  EXPECT_EQ(app->theme_button->text(), "☀️");
  EXPECT_EQ(call({canvas, "cget", "-background"}), fill.light);
  EXPECT_EQ(call({app->result_frame->path(), "cget", "-background"}), fill.light);

  app->theme_button->invoke();
  EXPECT_EQ(app->current_theme(), "dark");
  EXPECT_EQ(app->theme_button->text(), "🌙");
  EXPECT_EQ(call({canvas, "cget", "-background"}), fill.dark);
  EXPECT_EQ(call({app->result_frame->path(), "cget", "-background"}), fill.dark);
}

class QuickReadTest : public AppTest {
 protected:
  // Starts with a good feed, so that the fields and the gauge are filled.
  void start_filled() {
    all_mirrors(json_reply(good_feed_document()));
    start();
    EXPECT_FALSE(app->text_of("coin_price").empty()) << "the start's read filled nothing";
    server.clear_log();
  }
  // The indicator's value text, the canvas's last item; empty, and a
  // failure, on an empty canvas.
  std::string indicator_value() {
    const auto items = call_list({app->gradient_canvas->path(), "find", "all"});
    if (items.empty()) {
      ADD_FAILURE() << "the gauge's canvas is empty";
      return {};
    }
    return call({app->gradient_canvas->path(), "itemcget", items.back(), "-text"});
  }
};

TEST_F(QuickReadTest, RedrawsTheGaugeFromMirrorFiveInTheNewColors) {
  start_filled();
  server.set_reply("call5.localhost",
                   json_reply(feed_with({{"tgju_gold_irg18", "\"100,000,000\""}})));
  app->toggle_theme();
  EXPECT_EQ(mirrors_asked(), std::vector<std::string>{"call5.localhost"});
  EXPECT_EQ(indicator_value(), "11.00");
  const auto items = call_list({app->gradient_canvas->path(), "find", "all"});
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(call({app->gradient_canvas->path(), "itemcget", items.back(), "-fill"}), "#e74c3c");
  EXPECT_EQ(app->text_of("coin_price"), "1,100,000,000");  // no field written
}

TEST_F(QuickReadTest, QuarterCoinGivesItsOwnSmallerRatio) {
  all_mirrors(json_reply(good_feed_document()));
  start();
  app->coin_type->pick("ربع سکه");
  EXPECT_EQ(indicator_value(), "9.76");  // the feed read always draws the Emami ratio
  app->toggle_theme();
  EXPECT_EQ(indicator_value(), "8.00");  // 350,000,000 / 112,700,000 = 3.1, clamped to 8
}

TEST_F(QuickReadTest, FailuresAreSilentAndKeepTheOldGauge) {
  struct Case {
    const char* name;
    Reply mirror5;
    const char* coin_text;
  };
  Reply silent;
  silent.mode = ReplyMode::Silence;
  const Case cases[] = {
      {"unreachable mirror", closed_reply(), "1,100,000,000"},
      {"not json", json_reply("<html>busy</html>"), "1,100,000,000"},
      {"no gram price", json_reply(R"({"current": {}})"), "1,100,000,000"},
      {"coin text not a number", json_reply(good_feed_document()), "abc"},
      {"coin price zero", json_reply(good_feed_document()), "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_filled();
    messages.clear();
    server.set_reply("call5.localhost", c.mirror5);
    app->set_text_of("coin_price", c.coin_text);
    const std::string before = indicator_value();
    const std::string theme_before = app->current_theme();
    app->toggle_theme();
    EXPECT_NE(app->current_theme(), theme_before);
    EXPECT_EQ(indicator_value(), before);
    const auto items = call_list({app->gradient_canvas->path(), "find", "all"});
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(call({app->gradient_canvas->path(), "itemcget", items.back(), "-fill"}),
              theme_before == "dark" ? "#ff6b6b" : "#e74c3c");  // old mode's colors
    EXPECT_TRUE(messages.empty());
  }
}

TEST_F(QuickReadTest, AnEmptyFieldContactsNoMirror) {
  start_filled();
  app->set_text_of("dollar_price", "");
  app->toggle_theme();
  EXPECT_TRUE(mirrors_asked().empty());
  EXPECT_EQ(app->current_theme(), "light");
}

TEST_F(AppTest, OnlyTheMainWindowsConfigureEventsRunIdleTasks) {
  all_mirrors(closed_reply());
  start();
  // An idle task left pending is run by a configure event of the main window only.
  call({"set", "::idle_ran", "0"});
  call({"after", "idle", "set ::idle_ran 1"});
  app->on_resize(app->gradient_canvas->path());
  app->on_resize(app->main_frame->path());
  EXPECT_EQ(call({"set", "::idle_ran"}), "0");
  app->on_resize(".");
  EXPECT_EQ(call({"set", "::idle_ran"}), "1");
}

}  // namespace
}  // namespace tovrel::testing
