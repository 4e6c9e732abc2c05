// Start to painted result: the program's own start (tovrel::app::run, as
// main calls it) against a local HTTPS feed and status server. Its clock
// stops at the first moment the real event loop has nothing left to do after
// painting the window with the first result, before the work held back until
// then (the input method): there it reports the time and its peak RSS to
// bench/paired_runs (report_to_runner.h) and ends. Measured as a whole
// process by scripts/perf, side by side with floor_window.
//
// Usage: start_to_paint PORT CA_FILE
//   PORT     port of the local server (bench/feed_server) on 127.0.0.1
//   CA_FILE  the PEM file of its test CA
// Exits 0 when the result box was painted with a result; 1 if not.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/tovrel_app.h"
#include "kit/tcl_call.h"
#include "report_to_runner.h"

namespace {

bool has_failed = false;

// The first result is painted when the result box shows one and is viewable:
// the loop has handled its exposure and the redraws when it reaches here.
void stop_the_clock(tovrel::app::TovrelApp& app) {
  const bool is_painted =
      !has_failed && app.result_label != nullptr && !app.result_label->get().empty() &&
      tovrel::kit::tcl_call(app.interp(), {"winfo", "viewable", app.result_label->path()}) == "1";
  if (!is_painted) {
    std::fprintf(stderr, "start_to_paint: no result was painted\n");
    std::_Exit(1);
  }
  // Like floor_window, the process ends without tearing the window down:
  // the X server frees it with the connection.
  std::_Exit(tovrel::bench::report_to_runner() ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: start_to_paint PORT CA_FILE\n");
    return 2;
  }
  tovrel::app::AppSettings settings =
      tovrel::app::AppSettings::on_local_server("localhost:" + std::string(argv[1]), argv[2]);
  settings.show_error = [](const std::string& title, const std::string& message) {
    std::fprintf(stderr, "start_to_paint: %s: %s\n", title.c_str(), message.c_str());
    has_failed = true;
  };
  settings.after_first_paint = stop_the_clock;
  return tovrel::app::run(std::move(settings));
}
