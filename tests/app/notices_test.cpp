// The update check against a real local status server, and the footer notice.
#include <chrono>

#include "app_fixture.h"
#include "core/documents.h"

namespace tovrel::testing {
namespace {

class NoticeTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    all_mirrors(closed_reply());
  }
};

// What the document says is core's to decide (its read_status_notice
// table); the window's part is to ask with its own version and to show
// nothing whenever the read itself fails.
TEST_F(NoticeTest, WindowAsksWithItsVersionAndShowsNothingWhenTheReadFails) {
  const std::string update(core::update_notice);
  struct Case {
    const char* name;
    Reply reply;
    std::string notice;
  };
  Reply slow;
  slow.mode = ReplyMode::Silence;
  const Case cases[] = {
      // The settings' version is 1.4.2: 1.4.3 is newer, 1.4.2 the same.
      {"newer than ours", json_reply(R"({"version":"1.4.3","message":"خبر"})"), update},
      {"the same as ours", json_reply(R"({"version":"1.4.2","message":"خبر"})"), "خبر"},
      {"error status", json_reply(R"({"version":"9.9.9"})", 500), ""},
      {"unreachable", closed_reply(), ""},
      {"never answers", slow, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.set_reply("status.localhost", c.reply);
    start();
    EXPECT_EQ(app->check_status(), c.notice);
  }
}

TEST_F(NoticeTest, SlowServerIsBoundedByTheTimeOutAndPricesAreStillRead) {
  using std::chrono::milliseconds;
  const auto timed_start = [this] {
    const auto begin = std::chrono::steady_clock::now();
    start();
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - begin);
  };
  // A start whose status server answers at once is the measure: what the
  // silent one adds is the status time-out (1.5 s here) and no more, however
  // slowly a loaded machine starts a window (two starts there can differ by
  // two seconds under Wine, so no lower bound). The server never answers, so only the
  // time-out can end that wait; the production one is 5 s.
  server.set_reply("status.localhost", json_reply(R"({"version":"1.4.2"})"));
  timed_start();  // the first window of a process also loads the fonts
  const milliseconds prompt = timed_start();
  Reply silent;
  silent.mode = ReplyMode::Silence;
  server.set_reply("status.localhost", silent);
  const milliseconds waited = timed_start() - prompt;
  EXPECT_LT(waited, milliseconds(4500));
  EXPECT_EQ(server.request_count("status.localhost"), 3);
  EXPECT_EQ(mirrors_asked().size(), 15U);
  EXPECT_EQ(app->message_label, nullptr);
}

TEST_F(NoticeTest, UpdateNoticeStandsBelowTheFooter) {
  server.set_reply("status.localhost", json_reply(R"({"version":"2.0"})"));
  start();
  ASSERT_NE(app->message_label, nullptr);
  EXPECT_EQ(app->message_label->text(), core::update_notice);
  EXPECT_EQ(call({"pack", "slaves", "."}),
            ".header_frame .main_frame .footer_frame " + app->message_label->path());
  EXPECT_NE(call({"pack", "info", app->message_label->path()}).find("-pady {0 10}"),
            std::string::npos);
  // The whole line fits in the 770-pixel window, 10 pixels above its bottom.
  const int bottom = std::stoi(call({"winfo", "y", app->message_label->path()})) +
                     std::stoi(call({"winfo", "height", app->message_label->path()}));
  EXPECT_EQ(std::stoi(call({"winfo", "reqheight", app->message_label->path()})),
            std::stoi(call({"winfo", "height", app->message_label->path()})));
  EXPECT_LE(bottom + 10, std::stoi(call({"winfo", "height", "."})));
}

TEST_F(NoticeTest, HostileMessageIsShownLiterally) {
  // Shown as text, never run or marked up; only the bidi override goes.
  const std::string hostile = "[exit 3] $env(HOME) {\\ <b>bold</b> evil";
  server.set_reply(
      "status.localhost",
      json_reply(
          R"({"version":"1.0","message":"[exit 3] $env(HOME) {\\ <b>bold</b> \u202Eevil"})"));
  start();
  ASSERT_NE(app->message_label, nullptr);
  EXPECT_EQ(app->message_label->text(), hostile);
  EXPECT_EQ(call({"winfo", "exists", "."}), "1");
}

TEST_F(NoticeTest, EmptyNoticeAddsNothing) {
  start();
  app->show_message_label("");
  EXPECT_EQ(app->message_label, nullptr);
  EXPECT_EQ(call({"pack", "slaves", "."}), ".header_frame .main_frame .footer_frame");
}

}  // namespace
}  // namespace tovrel::testing
