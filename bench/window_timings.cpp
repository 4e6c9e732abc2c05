// In-process timings on a real window: the gauge redraw, the appearance
// switch without its quick read, and the calculation. Starts the main window
// against a local HTTPS feed (on a private Xvfb when DISPLAY is not set),
// then times each operation many times, each up to the screen being
// repainted, and prints the medians in milliseconds, one "name value" a line.
//
// Usage: window_timings [REPETITIONS]   (default 200)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tovrel_app.h"
#include "kit/palette.h"
#include "support/https_test_server.h"
#include "support/private_display.h"

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Times `operation` followed by the repaint it causes, `repetitions` times.
std::vector<double> time_each(int repetitions, tovrel::app::TovrelApp& app,
                              const std::function<void()>& operation) {
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(repetitions));
  for (int i = 0; i < repetitions; ++i) {
    const auto start = Clock::now();
    operation();
    app.update_idletasks();
    times.push_back(milliseconds_since(start));
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  try {
    tovrel::testing::PrivateDisplay display;
    tovrel::testing::HttpsTestServer server;
    server.serve_feed_and_status(tovrel::testing::good_feed_document(),
                                 R"({"version":"1.4.2","message":""})");

    tovrel::app::AppSettings settings =
        tovrel::app::AppSettings::on_local_server(server.domain(), server.ca_file());
    bool has_failed = false;
    settings.show_error = [&has_failed](const std::string& title, const std::string& message) {
      std::fprintf(stderr, "window_timings: %s: %s\n", title.c_str(), message.c_str());
      has_failed = true;
    };
    tovrel::app::TovrelApp app(std::move(settings));
    app.update();
    if (has_failed || app.result_label->get().empty()) {
      std::fprintf(stderr, "window_timings: the window did not start with a result\n");
      return 1;
    }

    const auto redraw = time_each(repetitions, app, [&app] { app.draw_gradient_bar(9.76); });
    std::vector<double> draw_only;
    for (int i = 0; i < repetitions; ++i) {
      const auto start = Clock::now();
      app.draw_gradient_bar(9.76);
      draw_only.push_back(milliseconds_since(start));
      app.update_idletasks();
    }

    // Without a coin price the switch skips its quick read of the feed. The
    // first switch to each appearance makes that appearance's corner images;
    // later ones find them made.
    const std::string coin_price = app.text_of("coin_price");
    app.set_text_of("coin_price", "");
    const auto switches = time_each(repetitions % 2 == 0 ? repetitions : repetitions + 1, app,
                                    [&app] { app.toggle_theme(); });
    app.set_text_of("coin_price", coin_price);

    const auto calculation = time_each(repetitions, app, [&app] { app.calculate_bubble(); });
    if (has_failed || app.result_label->get().empty()) {
      std::fprintf(stderr, "window_timings: the calculation failed\n");
      return 1;
    }

    std::printf("redraw_ms %.3f\n", median(redraw));
    std::printf("redraw_without_repaint_ms %.3f\n", median(draw_only));
    std::printf("switch_ms %.3f\n", median(switches));
    std::printf("first_switch_ms %.3f\n", switches.front());
    std::printf("calculation_ms %.3f\n", median(calculation));
    std::printf("repetitions %d\n", repetitions);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "window_timings: %s\n", error.what());
    return 1;
  }
}
