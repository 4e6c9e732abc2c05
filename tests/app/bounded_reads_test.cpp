// Every read ends in bounded time whatever the peer does, one read never
// starts inside another however often the user clicks, and closing the
// window at any moment ends the program quietly.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "own_display.h"
#ifdef _WIN32
#include "support/win_input.h"
#else
#include <unistd.h>

#include "support/name_servers.h"
#include "support/private_display.h"
#include "support/x_input.h"
#endif

namespace tovrel::testing {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The main window and the error message box: on X11 by their class, on
// Windows (where every Tk top-level window has the same class) by title.
#ifdef _WIN32
const std::string kMainWindow = "🪙 محاسبه حباب سکه - Kestanor";
const std::string kErrorBox = "خطا";
#else
const std::string kMainWindow = "Tovrel";
const std::string kErrorBox = "Dialog";
#endif

Reply delayed(Reply reply, milliseconds delay) {
  reply.delay = delay;
  return reply;
}

// The middle of a widget, in screen coordinates.
std::pair<int, int> centre_of(app::TovrelApp& app, const kit::Widget& widget) {
  const auto number = [&](const char* what) {
    return std::stoi(kit::tcl_call(app.interp(), {"winfo", what, widget.path()}));
  };
  return {number("rootx") + number("width") / 2, number("rooty") + number("height") / 2};
}

// Waits until `host` has been asked `count` times; false after 10 s.
bool wait_for_requests(const HttpsTestServer& server, const std::string& host, int count) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (server.request_count(host) < count) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

// Clicks and close requests reach whatever window is at that spot of the
// screen or has that class. Every main window opens at the same place, so on
// a display shared with other test programs a click would start a read in
// another test's window (and its own window might never see it). Tests that
// do either run in a child process on a display of their own.

// The hosts asked, the first few by name.
std::string joined(const std::vector<std::string>& hosts) {
  std::string text = std::to_string(hosts.size()) + ":";
  for (std::size_t i = 0; i < hosts.size() && i < 3; ++i) text += " " + hosts[i];
  return hosts.size() > 3 ? text + " ..." : text;
}

TEST_F(AppTest, ClicksDuringAReadAreDroppedNotReplayed) {
  const auto clicks_during_a_read = [&] {
    all_mirrors(json_reply(good_feed_document()));
    start();
    // Well within the fixture's time-out of 1.5 s.
    server.set_reply("call5.localhost",
                     delayed(json_reply(good_feed_document()), milliseconds(1000)));
    server.clear_log();
    const auto [x, y] = centre_of(*app, *app->get_rates_button);
    // The user clicks the get-rates button 300 times while the read blocks.
    std::thread user([&, x = x, y = y] {
      if (wait_for_requests(server, "call5.localhost", 1)) click_at(x, y, 300);
    });
    app->fetch_prices();
    user.join();
    check(mirrors_asked() == std::vector<std::string>{"call5.localhost"},
          "asked by the read: " + joined(mirrors_asked()));
    check(app->text_of("last_update_time") == "⏰ آخرین بروزرسانی قیمت: 09:05",
          "update line: " + app->text_of("last_update_time"));
    // No click is left to start another read (a replayed one would ask a
    // mirror again), and the window does not hang on the clicks it dropped;
    // the bound leaves room for a loaded machine under Wine.
    const auto begin = Clock::now();
    app->update();
    check(Clock::now() - begin < milliseconds(3000), "slow to answer after the read");
    check(mirrors_asked().size() == 1U, "asked after it: " + joined(mirrors_asked()));
    app.reset();
    return 0;
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exit_on_own_display(clicks_during_a_read), ::testing::ExitedWithCode(0), "^$");
}

TEST_F(AppTest, TricklingMirrorEndsAtItsDeadlineAndTheNextIsAsked) {
  all_mirrors(json_reply(good_feed_document()));
  start();
  // Every wait is well within the time-out, yet the body would take minutes.
  server.set_reply(
      "call5.localhost",
      {.mode = ReplyMode::SlowBody, .body = good_feed_document(), .delay = milliseconds(300)});
  server.clear_log();
  app::AppSettings trickle_settings = settings();
  trickle_settings.feed_deadline = milliseconds(2000);
  app = std::make_unique<app::TovrelApp>(trickle_settings);
  const auto begin = Clock::now();
  server.clear_log();
  app->fetch_prices();
  // The trickle alone would take minutes; 2 s deadline, then a prompt mirror.
  EXPECT_LT(Clock::now() - begin, std::chrono::seconds(6));
  EXPECT_EQ(mirrors_asked(), (std::vector<std::string>{"call5.localhost", "call4.localhost"}));
  EXPECT_EQ(app->text_of("gold_price"), "2,650");
}

TEST_F(AppTest, StatusDocumentIsSmallOrIgnored) {
  all_mirrors(closed_reply());
  const std::string padding(std::size_t{70} << 10, ' ');
  struct Case {
    const char* name;
    Reply status;
    bool has_notice;
  };
  const Case cases[] = {
      {"a notice", json_reply(R"({"version": "1.4.2", "message": "سلام"})"), true},
      {"a notice within 64 KiB",
       json_reply(R"({"version": "1.4.2", "message": "سلام"})" +
                  std::string(std::size_t{60} << 10, ' ')),
       true},
      {"a notice past 64 KiB", json_reply(R"({"version": "1.4.2", "message": "سلام"})" + padding),
       false},
      {"a trickle",
       {.mode = ReplyMode::SlowBody,
        .body = R"({"version": "1.4.2", "message": "سلام"})",
        .delay = milliseconds(200)},
       false},
  };
  // The first start, with a prompt status server, is the measure of how long
  // this machine takes to build the window; the trickle, which alone would
  // take 8 s, may add no more than its 1.5 s deadline and a margin.
  std::optional<Clock::duration> prompt;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.set_reply("status.localhost", c.status);
    app::AppSettings short_deadline = settings();
    short_deadline.status_deadline = milliseconds(1500);
    app.reset();
    const auto begin = Clock::now();
    app = std::make_unique<app::TovrelApp>(short_deadline);
    const auto elapsed = Clock::now() - begin;
    if (!prompt) prompt = elapsed;
    EXPECT_LT(elapsed, *prompt + std::chrono::seconds(3));
    EXPECT_EQ(app->message_label != nullptr, c.has_notice);
  }
}

#ifndef _WIN32
// A network whose name server never answers, the most common face of a
// filtered one: with the program's own time-outs, the window shows once the
// status read gives up, the connection error once the five mirrors have, and
// the theme switch's quick read waits its own time-out only. The system's
// resolver is given three silent name servers through a resolv.conf in a
// private mount namespace (root, as in CI).
TEST_F(AppTest, SilentNameServerHoldsNothingPastItsTimeOut) {
  if (const std::string why_not = run_with_name_servers({"127.0.0.1"}, [] {}); !why_not.empty()) {
    GTEST_SKIP() << "no private resolv.conf: " << why_not;
  }
  const auto silent_network = [&] {
    std::vector<std::unique_ptr<FaultyNameServer>> name_servers;
    std::vector<std::string> addresses;
    for (int i = 0; i < 3; ++i) {
      name_servers.push_back(std::make_unique<FaultyNameServer>(NameServerFault::Silent));
      addresses.push_back(name_servers.back()->address());
    }
    // Tk's threads and libcurl's resolver threads start from this one.
    const std::string why_not = use_name_servers_in_this_thread(addresses);
    if (!why_not.empty()) {
      check(false, why_not);
      return 1;
    }
    const app::AppSettings built_in;
    app::AppSettings program_settings = settings();
    // Names the resolver must ask for, under a domain reserved for tests.
    program_settings.mirrors = app::mirror_addresses("tovrel.test");
    program_settings.status_url = "https://status.tovrel.test/status.json";
    program_settings.feed_timeout = built_in.feed_timeout;
    program_settings.feed_deadline = built_in.feed_deadline;
    program_settings.status_timeout = built_in.status_timeout;
    program_settings.status_deadline = built_in.status_deadline;
    program_settings.quick_read_timeout = built_in.quick_read_timeout;
    program_settings.quick_read_deadline = built_in.quick_read_deadline;
    std::optional<Clock::time_point> error_shown;
    program_settings.show_error = [&](const std::string& title, const std::string& text) {
      if (!error_shown) error_shown = Clock::now();
      messages.push_back({title, text});
    };
    const auto seconds = [](Clock::duration duration) {
      return std::chrono::duration<double>(duration).count();
    };
    const auto begin = Clock::now();
    std::optional<Clock::time_point> window_shown;
    std::thread watcher([&] {
      if (wait_for_window(kMainWindow, milliseconds(60000))) window_shown = Clock::now();
    });
    app = std::make_unique<app::TovrelApp>(std::move(program_settings));
    watcher.join();
    const double window_seconds = window_shown ? seconds(*window_shown - begin) : -1;
    const double error_seconds = error_shown ? seconds(*error_shown - begin) : -1;
    // The status read's 5 s, then five mirrors of 5 s; 1.5 s and 2 s for
    // building the window and the rest.
    check(window_seconds >= 0 && window_seconds <= 6.5,
          "window shown after " + std::to_string(window_seconds) + " s");
    check(error_seconds >= 0 && error_seconds <= 32,
          "error shown after " + std::to_string(error_seconds) + " s");
    check(messages == std::vector<Message>{{"خطا", connection_message}}, "another message");

    type_prices("2,650", "1,000,000", "1,100,000,000");
    const auto switch_begin = Clock::now();
    app->toggle_theme();
    const double switch_seconds = seconds(Clock::now() - switch_begin);
    check(switch_seconds <= 3.5, "theme switch took " + std::to_string(switch_seconds) + " s");
    std::printf("window %.2f s, connection error %.2f s, theme switch %.2f s\n", window_seconds,
                error_seconds, switch_seconds);
    app.reset();
    return 0;
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exit_on_own_display(silent_network), ::testing::ExitedWithCode(0), "^$");
}
#endif

// --- closing the window ------------------------------------------------------

enum class Click { None, GetRates, Theme };

struct CloseCase {
  const char* name;
  std::map<std::string, Reply> replies;        // from the start
  std::map<std::string, Reply> replies_later;  // after start-up, before the click
  Click click;
  // The window is closed once this host has been asked this often, or, when
  // `host` is empty, once an error message box shows.
  std::string host;
  int requests;
};

class ClosingTest : public AppTest {
 protected:
  // The program as main() runs it, with the real message box; with a click,
  // a user clicks that button once start-up is over.
  int run_program(const CloseCase& c) {
    app::AppSettings program_settings = settings();
    program_settings.show_error = nullptr;
    if (c.click == Click::None) return app::run(std::move(program_settings));
    app::TovrelApp window(std::move(program_settings));
    window.update();
    const kit::Widget& button =
        c.click == Click::GetRates ? *window.get_rates_button : *window.theme_button;
    const auto [x, y] = centre_of(window, button);
    for (const auto& [host, reply] : c.replies_later) server.set_reply(host, reply);
    std::thread user([x = x, y = y] { click_at(x, y); });
    window.mainloop();
    user.join();
    return 0;
  }

  // Runs the program (on X11, on a display of its own) and has the window
  // manager or the system close its window at the moment `c` names; ends the
  // process with the program's exit status.
  [[noreturn]] void run_and_close(const CloseCase& c) {
    exit_on_own_display([&] {
      for (const auto& [host, reply] : c.replies) server.set_reply(host, reply);
      std::thread window_manager([&] {
        const bool is_moment = c.host.empty() ? wait_for_window(kErrorBox, milliseconds(10000))
                                              : wait_for_requests(server, c.host, c.requests);
        if (is_moment) ask_windows_to_close(kMainWindow);
      });
      const int status = run_program(c);
      window_manager.join();
      return status;
    });
  }

  // Status 0 and nothing on standard error, for each case.
  void expect_quiet_ends(const std::vector<CloseCase>& cases) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const CloseCase& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EXIT(run_and_close(c), ::testing::ExitedWithCode(0), "^$");
    }
  }
};

std::map<std::string, Reply> everywhere(const Reply& reply) {
  std::map<std::string, Reply> replies;
  for (int mirror = 1; mirror <= 5; ++mirror) {
    replies["call" + std::to_string(mirror) + ".localhost"] = reply;
  }
  return replies;
}

TEST_F(ClosingTest, ClosingDuringAReadEndsTheProgramQuietly) {
  const Reply good = json_reply(good_feed_document());
  const Reply slow_good = delayed(good, milliseconds(1000));
  expect_quiet_ends({
      {"during the start-up read",
       {{"call5.localhost", slow_good}},
       {},
       Click::None,
       "call5.localhost",
       1},
      {"during a read after start-up",
       everywhere(good),
       {{"call5.localhost", slow_good}},
       Click::GetRates,
       "call5.localhost",
       2},
      {"during the theme switch's quick read",
       everywhere(good),
       {{"call5.localhost", slow_good}},
       Click::Theme,
       "call5.localhost",
       2},
  });
}

TEST_F(ClosingTest, ClosingOnAnErrorBoxEndsTheProgramQuietly) {
  const Reply good = json_reply(good_feed_document());
  const Reply zero_gram = json_reply(feed_with({{"tgju_gold_irg18", "\"0\""}}));
  expect_quiet_ends({
      {"on the start-up connection error box", everywhere(closed_reply()), {}, Click::None, "", 0},
      {"on the start-up data error box", everywhere(zero_gram), {}, Click::None, "", 0},
      {"on an error box after start-up", everywhere(good), everywhere(closed_reply()),
       Click::GetRates, "", 0},
  });
}

}  // namespace
}  // namespace tovrel::testing
