// The price read against a real local HTTPS feed with five mirrors.
#include "app_fixture.h"

namespace tovrel::testing {
namespace {

// Listed in the order the read asks them, mirror five first and mirror one last, so a read that
// fails over to the end logs exactly this sequence.
const std::vector<std::string> all_five = {"call5.localhost", "call4.localhost", "call3.localhost",
                                           "call2.localhost", "call1.localhost"};

// The start's own read runs against a good document on every mirror, so the first mirror asked
// answers and no other mirror is contacted.
TEST_F(AppTest, FirstMirrorAnsweringFillsTheFormGaugeAndResult) {
  all_mirrors(json_reply(good_feed_document()));
  start();
  EXPECT_EQ(mirrors_asked(), std::vector<std::string>{"call5.localhost"});
  EXPECT_EQ(app->text_of("gold_price"), "2,650");
  EXPECT_EQ(app->text_of("dollar_price"), "1,000,000");
  EXPECT_EQ(app->text_of("coin_price"), "1,100,000,000");
  EXPECT_EQ(app->text_of("last_update_time"), "⏰ آخرین بروزرسانی قیمت: 09:05");
  // A non-empty canvas item list shows that the gauge was drawn from the same read that filled the
  // fields.
  EXPECT_EQ(call({app->gradient_canvas->path(), "find", "all"}).empty(), false);
  EXPECT_NE(app->gradient_status_label->text().find("9.76"), std::string::npos);
  EXPECT_EQ(app->result_label->get().substr(0, std::string("🔴").size()), "🔴");
  EXPECT_TRUE(messages.empty());
}

// Every mirror but call1 refuses the connection, so the read tries five, four, three and two in
// turn and takes its prices from the last.
TEST_F(AppTest, FailsOverFromMirrorFiveDownToMirrorOne) {
  all_mirrors(closed_reply());
  server.set_reply("call1.localhost", json_reply(good_feed_document()));
  start();
  EXPECT_EQ(mirrors_asked(), all_five);
  EXPECT_EQ(app->text_of("coin_price"), "1,100,000,000");
  EXPECT_TRUE(messages.empty());
}

// Only mirror one is given a reply; the others are closed. So a failure on mirror one is the last
// one the read meets, and it alone decides the update line and the message.
TEST_F(AppTest, ReadFailuresEndInTheirClassAndKeepTypedValues) {
  struct Case {
    const char* name;
    Reply mirror1;
    const char* update_line;
    const char* message_start;
    const char* message_mentions;
  };
  // The html page with status 502 counts as a connection failure, while a good document under 503
  // is used. A decimal point, a JSON number or a missing current object are data failures. The
  // bidi case expects the quoted price text with its control characters gone.
  const Case cases[] = {
      {"all unreachable", closed_reply(), "❌ خطا در اتصال به اینترنت", "", ""},
      {"html page", json_reply("<html><body>502</body></html>", 502), "❌ خطا در اتصال به اینترنت",
       "", ""},
      {"no current", json_reply(R"({"last": {}})"), "❌ خطا در دریافت اطلاعات", "data", "current"},
      {"whole number with a decimal point", json_reply(feed_with({{"retail_nim", "\"1,234.0\""}})),
       "❌ خطا در دریافت اطلاعات", "data", "retail_nim"},
      {"price as a json number", json_reply(feed_with({{"retail_sekee", "1100000000"}})),
       "❌ خطا در دریافت اطلاعات", "data", "retail_sekee"},
      // The peer's text is quoted without what would reorder the line.
      {"price text with bidi controls",
       json_reply(feed_with({{"retail_nim", "\"\u202E1,234.0\u2066 \u200Fريال\u202C\""}})),
       "❌ خطا در دریافت اطلاعات", "data", "\"1,234.0 ريال\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    all_mirrors(closed_reply());
    server.set_reply("call1.localhost", c.mirror1);
    start();
    // Typed values, then the start's messages and request log are cleared, so only the explicit
    // fetch below is counted and checked.
    type_prices("4,000", "110,000", "110,000,000");
    messages.clear();
    server.clear_log();

    app->fetch_prices();
    EXPECT_EQ(mirrors_asked(), all_five);
    EXPECT_EQ(app->text_of("last_update_time"), c.update_line);
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].title, "خطا");
    // Data failures must begin with the shared head, name the offending field and stay on one line
    // after it; connection failures must match the fixed message exactly.
    if (std::string(c.message_start) == "data") {
      EXPECT_EQ(messages[0].text.rfind(data_message_head, 0), 0U) << messages[0].text;
      EXPECT_NE(messages[0].text.find(c.message_mentions), std::string::npos) << messages[0].text;
      EXPECT_EQ(messages[0].text.find('\n', data_message_head.size()), std::string::npos);
    } else {
      EXPECT_EQ(messages[0].text, connection_message);
    }
    // Whatever the failure, the three typed prices survive the read untouched.
    EXPECT_EQ(app->text_of("gold_price"), "4,000");
    EXPECT_EQ(app->text_of("dollar_price"), "110,000");
    EXPECT_EQ(app->text_of("coin_price"), "110,000,000");
  }
}

// A 503 status with a good document still counts as an answer, so the read stops at mirror five.
TEST_F(AppTest, ErrorStatusWithAGoodDocumentIsUsed) {
  all_mirrors(json_reply(good_feed_document(), 503));
  start();
  EXPECT_EQ(mirrors_asked(), std::vector<std::string>{"call5.localhost"});
  EXPECT_EQ(app->text_of("coin_price"), "1,100,000,000");
  EXPECT_TRUE(messages.empty());
}

TEST_F(AppTest, OunceIsRoundedHalfToEven) {
  struct Case {
    const char* ons;
    const char* shown;
  };
  // Half to even: 2,650.45 is below half and gives 2,650. The ties 2,651.5 and 2,650.5 go to the
  // even neighbours 2,652 and 2,650. 5,070.91 rounds up to 5,071.
  constexpr Case cases[] = {{"\"2,650.45\"", "2,650"},
                            {"\"2,651.5\"", "2,652"},
                            {"\"2,650.5\"", "2,650"},
                            {"\"5,070.91\"", "5,071"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ons);
    all_mirrors(json_reply(feed_with({{"ons", c.ons}})));
    start();
    EXPECT_EQ(app->text_of("gold_price"), c.shown);
  }
}

// Mirror five answers with a zero gram price. The fields are still written from its document and
// no other mirror is asked. The failure then stops the calculation, so the result and the gauge
// stay empty.
TEST_F(AppTest, ZeroGramPriceOnMirrorFiveIsADataFailureAfterTheFields) {
  all_mirrors(json_reply(good_feed_document()));
  server.set_reply("call5.localhost", json_reply(feed_with({{"tgju_gold_irg18", "\"0\""}})));
  start();
  EXPECT_EQ(mirrors_asked(), std::vector<std::string>{"call5.localhost"});
  EXPECT_EQ(app->text_of("gold_price"), "2,650");
  EXPECT_EQ(app->text_of("dollar_price"), "1,000,000");
  EXPECT_EQ(app->text_of("coin_price"), "1,100,000,000");
  EXPECT_EQ(app->text_of("last_update_time"), "❌ خطا در دریافت اطلاعات");
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_NE(messages[0].text.find("تقسیم بر صفر: قیمت گرم ۱۸ عیار صفر است"), std::string::npos);
  EXPECT_EQ(app->result_label->get(), "");  // the calculation did not run
  EXPECT_EQ(call({app->gradient_canvas->path(), "find", "all"}), "");
}

TEST_F(AppTest, QuarterCoinGetsItsPriceWhileTheGaugeKeepsTheEmamiRatio) {
  all_mirrors(json_reply(good_feed_document()));
  start();
  // Picking the quarter coin rereads the feed, replaces the coin field and leaves the gauge's
  // ratio value as the start's read drew it.
  app->coin_type->pick("ربع سکه");
  EXPECT_EQ(app->text_of("coin_price"), "350,000,000");
  EXPECT_NE(app->gradient_status_label->text().find("9.76"), std::string::npos);
}

TEST_F(AppTest, UpdateLineCarriesTheLocalTime) {
  struct Case {
    std::pair<int, int> time;
    const char* text;
  };
  // The clock is zero-padded to two digits each, so 9:05 shows as 09:05.
  const Case cases[] = {{{9, 5}, "⏰ آخرین بروزرسانی قیمت: 09:05"},
                        {{21, 40}, "⏰ آخرین بروزرسانی قیمت: 21:40"}};
  all_mirrors(json_reply(good_feed_document()));
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    clock = c.time;
    app->get_rates_button->invoke();
    EXPECT_EQ(app->text_of("last_update_time"), c.text);
  }
}

TEST_F(AppTest, ReadPaintsItsUnderWayTextBeforeTheFirstRequest) {
  all_mirrors(json_reply(good_feed_document()));
  start();
  server.clear_log();
  // An idle task runs in the read's one pass of event processing: it sees what
  // the update line shows then, and how many mirrors were asked by then.
  std::string shown;
  // 99 marks that the idle task never ran; if it did not run, the check below fails instead of
  // passing on a default zero.
  std::size_t asked_by_then = 99;
  kit::create_command(app->interp(), "record_line", [&](const std::vector<std::string>&) {
    shown = drawn_label_text(app->update_label->path());
    asked_by_then = mirrors_asked().size();
  });
  call({"after", "idle", "record_line"});
  app->fetch_prices();
  EXPECT_EQ(shown, app->display_text("⏳ در حال دریافت اطلاعات ⏳"));
  // No mirror had been asked when the idle task ran, so the under-way text was painted before the
  // first request went out.
  EXPECT_EQ(asked_by_then, 0U);
  EXPECT_EQ(mirrors_asked().size(), 1U);
}

// With the coin field empty, calculate starts a read instead of computing. The read then replaces
// even the two typed prices.
TEST_F(AppTest, EmptyFieldOnCalculateStartsARead) {
  all_mirrors(json_reply(good_feed_document()));
  start();
  type_prices("4,000", "110,000", "");
  server.clear_log();
  app->calculate_button->invoke();
  EXPECT_EQ(mirrors_asked(), std::vector<std::string>{"call5.localhost"});
  EXPECT_EQ(app->text_of("gold_price"), "2,650");  // the read overwrote the typed ones
}

}  // namespace
}  // namespace tovrel::testing
