// Hostile peers and hostile input: each ends as its failure class within the
// time-outs, and what the user typed stays.
#include <chrono>

#include "app_fixture.h"

namespace tovrel::testing {
namespace {

// A reply that differs from the default only in how the server behaves, such as never answering or
// serving an endless body.
Reply mode_reply(ReplyMode mode) {
  Reply reply;
  reply.mode = mode;
  return reply;
}

// A 302 whose Location header sends the read to the given URL.
Reply redirect_to(const std::string& location) {
  Reply reply;
  reply.status = 302;
  reply.headers = {{"Location", location}};
  return reply;
}

// Balanced brackets nested `depth` deep, for example depth 3 gives "[[[]]]".
std::string deep_nesting(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

struct HostileCase {
  const char* name;
  Reply reply;
  const char* update_line;
};

class HostilePeerTest : public AppTest {
 protected:
  // Every hostile reply the tests serve, for a host on this server.
  std::vector<HostileCase> hostile_cases(const std::string& host) {
    const char* connection = "❌ خطا در اتصال به اینترنت";
    const char* data = "❌ خطا در دریافت اطلاعات";
    // 50U << 20 is 52,428,800 spaces before a good document. The case expects a connection
    // failure, so the document after the padding is never used.
    Reply huge = json_reply(std::string(50U << 20, ' ') + good_feed_document());
    // A NUL escaped inside a price counts as a data failure, while raw invalid UTF-8 counts as a
    // connection failure. The loop redirects back to the same URL on the same host.
    return {
        {"nesting 100,000 deep", json_reply(deep_nesting(100000)), connection},
        {"50 MiB body", huge, connection},
        {"endless body", mode_reply(ReplyMode::EndlessBody), connection},
        {"NUL inside p", json_reply(feed_with({{"retail_sekee", "\"1,100\\u0000,000\""}})), data},
        {"invalid UTF-8 inside p", json_reply(feed_with({{"retail_sekee", "\"1,1\xff\xfe\""}})),
         connection},
        {"redirect loop", redirect_to(server.url(host, "/ajax.json")), connection},
        {"redirect to http",
         redirect_to("http://" + host + ":" + std::to_string(server.port()) + "/ajax.json"),
         connection},
        {"redirect to file", redirect_to("file:///etc/passwd"), connection},
        {"certificate for another host", mode_reply(ReplyMode::WrongHostCert), connection},
        {"expired certificate", mode_reply(ReplyMode::ExpiredCert), connection},
        {"accepts and never answers", mode_reply(ReplyMode::Silence), connection},
    };
  }
};

// Only call1 gets the case's reply and the rest refuse connections. Each read therefore ends on
// call1's failure, must finish well within ten seconds, leave one message and keep the typed
// prices.
TEST_F(HostilePeerTest, HostileMirrorsEndInTheirClassAndKeepTypedValues) {
  all_mirrors(closed_reply());
  start();
  for (const HostileCase& c : hostile_cases("call1.localhost")) {
    SCOPED_TRACE(c.name);
    server.set_reply("call1.localhost", c.reply);
    type_prices("4,000", "110,000", "110,000,000");
    messages.clear();
    const auto begin = std::chrono::steady_clock::now();
    app->fetch_prices();
    // Within the caps, not the mirror's 15 s deadline; the margin is for a
    // loaded machine under Wine, where the capped bodies alone took 7 s.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    EXPECT_EQ(app->text_of("last_update_time"), c.update_line);
    EXPECT_EQ(messages.size(), 1U);
    EXPECT_EQ(app->text_of("gold_price"), "4,000");
    EXPECT_EQ(app->text_of("dollar_price"), "110,000");
    EXPECT_EQ(app->text_of("coin_price"), "110,000,000");
  }
}

TEST_F(HostilePeerTest, HostileStatusDocumentsGiveNoNotice) {
  all_mirrors(closed_reply());
  start();
  // The status check turns every one of these replies into an empty notice, each within eight
  // seconds.
  for (const HostileCase& c : hostile_cases("status.localhost")) {
    SCOPED_TRACE(c.name);
    server.set_reply("status.localhost", c.reply);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(app->check_status(), "");
    // Within the caps, not the status read's 10 s deadline.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(8));
  }
}

TEST_F(AppTest, HostileTypedTextsGetTheMessageOrALiteralResult) {
  all_mirrors(closed_reply());
  start();
  const std::string not_a_number = "لطفا مقادیر را به صورت عددی وارد نمایید.";
  struct Case {
    std::string name;
    std::string coin_text;
    bool is_number;
  };
  // 10,000 nines is a valid number but far beyond a double's range, so the result shows inf rather
  // than the not-a-number message.
  const Case cases[] = {
      {"10,000 letters", std::string(10000, 'x'), false},
      {"10,000 digits", std::string(10000, '9'), true},
      {"control characters", "12\x01\x7f", false},
      {"line feed inside", "12\n34", false},
      {"right-to-left mark", "\u200F123", false},
      {"Tcl command", "[exec touch /tmp/tovrel-pwned]", false},
      {"Tcl variable", "$tcl_library", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    type_prices("4,000", "110,000", c.coin_text);
    app->calculate_button->invoke();
    EXPECT_EQ(app->text_of("coin_price"), c.coin_text);
    EXPECT_EQ(call({app->coin_entry->input_path(), "get"}), c.coin_text);
    if (c.is_number) {
      EXPECT_TRUE(messages.empty());
      EXPECT_NE(app->result_label->get().find("inf"), std::string::npos);
    } else {
      EXPECT_EQ(messages, (std::vector<Message>{{"خطا", not_a_number}}));
    }
  }
  // The file named in the Tcl command case must not exist afterwards, so the typed text was never
  // run.
  EXPECT_FALSE(std::filesystem::exists("/tmp/tovrel-pwned"));
}

TEST_F(AppTest, ClosingTheWindowDuringAReadEndsItQuietly) {
  struct Case {
    const char* name;
    Reply mirrors;
  };
  const Case cases[] = {{"good feed", json_reply(good_feed_document())},
                        {"unreachable feed", closed_reply()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    all_mirrors(json_reply(good_feed_document()));
    start();
    all_mirrors(c.mirrors);
    messages.clear();
    // The user closes the window while the read paints its under-way text.
    call({"after", "idle", "destroy ."});
    // Neither the read nor the later calculate and theme calls may throw on the destroyed window,
    // and the read reports nothing.
    EXPECT_NO_THROW(app->fetch_prices());
    EXPECT_TRUE(messages.empty());
    EXPECT_NO_THROW(app->calculate_bubble());
    EXPECT_NO_THROW(app->toggle_theme());
    // The app is dropped so that the next case's start builds a fresh window.
    app.reset();
  }
}

}  // namespace
}  // namespace tovrel::testing
