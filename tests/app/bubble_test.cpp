// The calculation into the result box, and the gauge on its real canvas.
#include <cmath>

#include "app_fixture.h"
#include "support/worked_examples.h"

namespace tovrel::testing {
namespace {

// Starts with every mirror closing the connection, so the price fields are empty and no feed read
// gets in the way of the calculation. The start-up connection message and the start-up request log
// are then cleared, so each test sees only the messages and requests its own clicks cause.
class CalculationTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    all_mirrors(closed_reply());
    start();
    messages.clear();
    server.clear_log();
  }
};

TEST_F(CalculationTest, WorkedExamplesShowExactlyTheirText) {
  for (const WorkedExample& c : worked_examples) {
    // Examples with no result text end in a message box instead, and
    // MessagePathsLeaveTheResultAsItWas checks those.
    if (c.result_text == nullptr) continue;  // not a number: the message table below
    SCOPED_TRACE(c.result_text);
    app->coin_type->set(c.coin_name);
    type_prices(c.gold_ounce, c.dollar, c.coin);
    app->calculate_button->invoke();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(app->result_label->get(), c.result_text);
    // What Tk holds is the drawn form of the same text, centred, and read-only again.
    const std::string text_path = app->result_label->text_path();
    EXPECT_EQ(drawn_text_box_text(text_path), app->display_text(c.result_text));
    EXPECT_EQ(call({text_path, "tag", "ranges", "right"}), "1.0 5.0");
    EXPECT_EQ(call({text_path, "tag", "cget", "right", "-justify"}), "center");
    EXPECT_EQ(call({text_path, "cget", "-state"}), "disabled");
  }
}

TEST_F(CalculationTest, TwoRunsInARowLeaveTheSameText) {
  type_prices("4,000", "110,000", "110,000,000");
  app->calculate_button->invoke();
  const std::string first = app->result_label->get();
  // A second run must replace the text, not add to it: the box still counts 4 lines, as after one
  // run.
  app->calculate_button->invoke();
  EXPECT_EQ(app->result_label->get(), first);
  EXPECT_EQ(call({app->result_label->text_path(), "count", "-lines", "1.0", "end"}), "4");
}

TEST_F(CalculationTest, MessagePathsLeaveTheResultAsItWas) {
  struct Case {
    const char* name;
    const char* coin;
    const char* gold;
    const char* dollar;
    const char* coin_price;
    const char* message;
  };
  // In the "[exit 3]" case, a field whose text reached Tcl as a script would end the process with
  // status 3. The test goes on only if that text is read as a value that is not a number. In the
  // last case the message carries the text of the division error.
  constexpr Case cases[] = {
      {"letters", "سکه امامی", "abc", "110,000", "110,000,000",
       "لطفا مقادیر را به صورت عددی وارد نمایید."},
      {"one blank", "سکه امامی", "4,000", " ", "110,000,000",
       "لطفا مقادیر را به صورت عددی وارد نمایید."},
      {"arabic thousands separator", "سکه امامی", "4,000", "110,000", "12٬500",
       "لطفا مقادیر را به صورت عددی وارد نمایید."},
      {"tcl metacharacters", "سکه امامی", "[exit 3]", "110,000", "1",
       "لطفا مقادیر را به صورت عددی وارد نمایید."},
      {"real price of zero", "نیم سکه", "-42498.0871181068", "1", "1,000",
       "خطا در محاسبات\nfloat division by zero"},
  };
  // A valid result is shown first, so each failing case can prove it leaves that text in place.
  type_prices("4,000", "110,000", "110,000,000");
  app->calculate_button->invoke();
  const std::string shown = app->result_label->get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    app->coin_type->set(c.coin);
    type_prices(c.gold, c.dollar, c.coin_price);
    app->calculate_button->invoke();
    EXPECT_EQ(messages, (std::vector<Message>{{"خطا", c.message}}));
    EXPECT_EQ(app->result_label->get(), shown);
    // Calculating never reads prices, so no mirror is asked on any of these paths.
    EXPECT_TRUE(mirrors_asked().empty());
  }
}

TEST_F(CalculationTest, PersianDigitsAndGroupingAreRead) {
  // Persian digits, underscores and commas in odd places are all read as numbers, so no message
  // box shows.
  type_prices("۴,۰۰۰", "110_000", "1,1,0,000,000");
  app->calculate_button->invoke();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(app->result_label->get().substr(0, std::string("🟡").size()), "🟡");
}

class GaugeTest : public CalculationTest {
 protected:
  // Canvas item ids come back in stacking order, which is the order they were drawn: first the
  // bar's one-pixel lines, then the scale, then the indicator, then the value.
  std::vector<std::string> items() {
    return call_list({app->gradient_canvas->path(), "find", "all"});
  }
  std::string item(const std::string& id, const char* option) {
    return call({app->gradient_canvas->path(), "itemcget", id, option});
  }
  std::string coords(const std::string& id) {
    return call({app->gradient_canvas->path(), "coords", id});
  }
};

TEST_F(GaugeTest, DrawsBarScaleIndicatorAndStatusOnTheRealCanvas) {
  const int width = app->gradient_canvas->width();
  ASSERT_GT(width, 100);
  // Drawing three times still leaves one set of items, so each draw clears the last one. That set
  // is width bar lines, five scale figures, the indicator and the value text, which is width + 7
  // items.
  for (int call_number = 0; call_number < 3; ++call_number) app->draw_gradient_bar(9.76);
  const auto ids = items();
  ASSERT_EQ(ids.size(), static_cast<std::size_t>(width + 7));

  const std::string canvas = app->gradient_canvas->path();
  EXPECT_EQ(call({canvas, "type", ids[0]}), "line");
  EXPECT_EQ(coords(ids[0]), "0.0 0.0 0.0 30.0");
  EXPECT_EQ(item(ids[0], "-fill"), "#00ff00");
  EXPECT_EQ(coords(ids[static_cast<std::size_t>(width - 1)]),
            std::to_string(width - 1) + ".0 0.0 " + std::to_string(width - 1) + ".0 30.0");

  for (int number = 8; number <= 12; ++number) {
    const auto& id = ids[static_cast<std::size_t>(width + number - 8)];
    EXPECT_EQ(call({canvas, "type", id}), "text");
    EXPECT_EQ(item(id, "-text"), std::to_string(number));
    EXPECT_EQ(item(id, "-fill"), "#ffffff");
    EXPECT_EQ(item(id, "-anchor"), "center");
  }
  const auto& indicator = ids[static_cast<std::size_t>(width + 5)];
  // The scale runs from 8 to 13 across the width, shifted by 8 pixels. At a width of 450, (9.76 -
  // 8) / 5 * 450 = 158.4, truncated to 158, plus 8 gives x = 166.
  const int x = static_cast<int>((9.76 - 8) / 5 * width) + 8;
  EXPECT_EQ(coords(indicator), std::to_string(x) + ".0 0.0 " + std::to_string(x) + ".0 30.0");
  EXPECT_EQ(item(indicator, "-width"), "3.0");
  EXPECT_EQ(item(indicator, "-fill"), "#ff6b6b");
  const auto& value_text = ids.back();
  EXPECT_EQ(item(value_text, "-text"), "9.76");
  // Centred 42 pixels down, or higher where the face's line would put the
  // figures' baseline below the canvas: the figures lie inside it.
  const std::vector<std::string> place = call_list({canvas, "coords", value_text});
  ASSERT_EQ(place.size(), 2U);
  EXPECT_EQ(place[0], std::to_string(x) + ".0");
  EXPECT_LE(std::stod(place[1]), 42.0);
  const std::vector<std::string> box = call_list({canvas, "bbox", value_text});
  ASSERT_EQ(box.size(), 4U);
  const std::string font = item(value_text, "-font");
  // The baseline lies at the box's top plus the font's ascent.
  const int baseline = std::stoi(box[1]) + std::stoi(call({"font", "metrics", font, "-ascent"}));
  EXPECT_LE(baseline, std::stoi(call({canvas, "cget", "-height"})));
  EXPECT_EQ(app->gradient_status_label->text(),
            "حباب کم          ضریب سکه امامی به آبشده: 9.76          حباب زیاد");
  EXPECT_EQ(call({app->gradient_status_label->path(), "cget", "-text"}),
            app->display_text(app->gradient_status_label->text()));
}

TEST_F(GaugeTest, UnlaidCanvasIsDrawnFourHundredFiftyWide) {
  // A canvas squeezed to one pixel reports a width of 1, as one not laid out yet does.
  call({"pack", "forget", app->gradient_canvas->path()});
  call({"place", app->gradient_canvas->path(), "-x", 0, "-y", 0, "-width", 1, "-height", 45});
  app->update();
  ASSERT_LE(app->gradient_canvas->width(), 1);
  app->draw_gradient_bar(std::nan(""));
  const auto ids = items();
  // A width of 1 counts as 450, so there are 450 + 7 = 457 items. NaN is shown as 13.00, with the
  // indicator at the far end: (13 - 8) / 5 * 450 + 8 = 458.
  ASSERT_EQ(ids.size(), 457U);
  EXPECT_EQ(item(ids.back(), "-text"), "13.00");
  EXPECT_EQ(coords(ids[455]), "458.0 0.0 458.0 30.0");
}

TEST_F(GaugeTest, LightModeUsesTheLightColors) {
  app->toggle_theme();
  app->draw_gradient_bar(7);
  const auto ids = items();
  // Index width, that is size − 7, is the scale's first figure, and index width + 5 is the
  // indicator.
  const std::size_t bar = ids.size() - 7;
  EXPECT_EQ(item(ids[bar], "-fill"), "#000000");
  EXPECT_EQ(item(ids[bar + 5], "-fill"), "#e74c3c");
  // A value of 7, below the scale, is shown as 8.00.
  EXPECT_EQ(item(ids.back(), "-text"), "8.00");
}

}  // namespace
}  // namespace tovrel::testing
