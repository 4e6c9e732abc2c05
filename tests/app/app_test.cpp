// Start-up: geometry, title, state, icon, the start-up reads.
#include <fstream>

#include "app_fixture.h"
#include "own_display.h"
#ifdef _WIN32
#include "support/win_input.h"
#else
#include "support/x_color_count.h"
#include "support/x_input.h"
#endif

namespace tovrel::testing {
namespace {

#ifndef _WIN32
// The window's some 500 colors (the theme's, the form's, the gauge's columns)
// come in pipelined batches. Only Tk's own three defaults (#d9d9d9, black,
// white), asked for while Tk opens the display, cost a round trip each.
TEST_F(AppTest, StartAsksTheXServerForItsColorsInBatches) {
  all_mirrors(json_reply(good_feed_document()));
  colors_asked_one_by_one() = 0;
  start();
  ASSERT_FALSE(app->text_of("coin_price").empty());
  EXPECT_LE(colors_asked_one_by_one(), 3);
}
#endif

TEST(InitialGeometry, FollowsTheScreenSize) {
  struct Case {
    int screen_width;
    int screen_height;
    double scale;
    const char* geometry;
  };
  constexpr Case cases[] = {
      {1920, 1080, 1, "500x770+710+110"},
      {1366, 768, 1, "500x652+433+13"},
      {1024, 600, 1, "500x510+262+0"},
      {800, 500, 1, "500x425+150+-7"},
      {588, 1080, 1, "499x770+45+110"},
      {589, 1080, 1, "500x770+44+110"},
      // Sizes and the lift of 45 at the display's scale (67.5 rounds up).
      {2880, 1620, 1.5, "750x1155+1065+165"},
      {3840, 2160, 2, "1000x1540+1420+220"},
      {1920, 1080, 1.5, "750x918+585+13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.geometry);
    EXPECT_EQ(app::initial_geometry(c.screen_width, c.screen_height, c.scale), c.geometry);
  }
}

TEST_F(AppTest, OpensTitledSizedAndPlacedOnAFullHdScreen) {
  all_mirrors(closed_reply());
  // The display the tests were given may be any size (a developer's desktop).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exit_on_own_display([&] {
                start();
                check(app->geometry() == "500x770+710+110", "placed at " + app->geometry());
                app.reset();
                return 0;
              }),
              ::testing::ExitedWithCode(0), "^$");
  start();
  EXPECT_EQ(call({"wm", "title", "."}), "🪙 محاسبه حباب سکه - Kestanor");
  // What window managers, taskbars and switchers read: valid UTF-8 on X11,
  // the frame's text on Windows.
#ifdef _WIN32
  EXPECT_EQ(window_text(std::stoull(call({"wm", "frame", "."}), nullptr, 16)),
            "🪙 محاسبه حباب سکه - Kestanor");
#else
  const auto name =
      top_level_property(std::stoul(call({"winfo", "id", "."}), nullptr, 16), "_NET_WM_NAME");
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(name->type, "UTF8_STRING");
  EXPECT_EQ(name->bytes, "🪙 محاسبه حباب سکه - Kestanor");
#endif
  EXPECT_EQ(call({"wm", "minsize", "."}), "500 700");
  // Tk adds " #2" and so on while another program of that name runs on the
  // same display, as other tests may.
  EXPECT_EQ(call({"tk", "appname"}).rfind("tovrel", 0), 0U);
  EXPECT_EQ(call({"winfo", "class", "."}), "Tovrel");
}

TEST_F(AppTest, StartsDarkWithEmptyFieldsWhenTheNetworkIsDown) {
  all_mirrors(closed_reply());
  start();
  EXPECT_EQ(app->current_theme(), "dark");
  EXPECT_EQ(app->appearance(), kit::Appearance::Dark);
  for (const char* field : {"gold_price", "dollar_price", "coin_price"}) {
    EXPECT_EQ(app->text_of(field), "") << field;
  }
  EXPECT_EQ(app->text_of("last_update_time"), "❌ خطا در اتصال به اینترنت");
  EXPECT_EQ(messages, (std::vector<Message>{{"خطا", connection_message}}));
  EXPECT_EQ(app->message_label, nullptr);
}

TEST_F(AppTest, StartUpReadsStatusFirstThenPricesThenShowsTheNotice) {
  all_mirrors(json_reply(good_feed_document()));
  server.set_reply("status.localhost", json_reply(R"({"version": "1.4.2", "message": "سلام"})"));
  start();
  const auto log = server.request_log();
  ASSERT_EQ(log.size(), 2U);
  EXPECT_EQ(log[0], "status.localhost");
  EXPECT_EQ(log[1], "call5.localhost");
  ASSERT_NE(app->message_label, nullptr);
  EXPECT_EQ(app->message_label->text(), "سلام");
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace tovrel::testing
