// Start to first result: starts the program's main window against a local
// HTTPS feed and status server, lets Tk map it, and ends as soon as the
// result box holds the first result. Measured as a whole process by
// scripts/perf, side by side with floor_window.
//
// Usage: start_to_result PORT CA_FILE
//   PORT     port of the local server (bench/feed_server) on 127.0.0.1
//   CA_FILE  the PEM file of its test CA
// Exits 0 when the window is mapped and the result box is filled; 1 if not.
#include <tcl.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/tovrel_app.h"
#include "kit/palette.h"
#include "kit/tcl_call.h"

namespace {

bool is_mapped(tovrel::app::TovrelApp& app) {
  return tovrel::kit::tcl_call(app.interp(), {"winfo", "ismapped", "."}) == "1";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: start_to_result PORT CA_FILE\n");
    return 2;
  }
  const std::string port = argv[1];
  try {
    // The program's own start-up, with the addresses and trust of the local server.
    tovrel::app::AppSettings settings =
        tovrel::app::AppSettings::on_local_server("localhost:" + port, argv[2]);
    bool has_failed = false;
    settings.show_error = [&has_failed](const std::string& title, const std::string& message) {
      std::fprintf(stderr, "start_to_result: %s: %s\n", title.c_str(), message.c_str());
      has_failed = true;
    };

    auto app = std::make_unique<tovrel::app::TovrelApp>(std::move(settings));
    app->update();
    while (!is_mapped(*app)) Tcl_DoOneEvent(TCL_ALL_EVENTS);
    if (has_failed || app->result_label->get().empty() ||
        app->gradient_status_label->text().empty()) {
      std::fprintf(stderr, "start_to_result: no result was written\n");
      return 1;
    }
    // Like floor_window, the process ends without tearing the window down:
    // the X server frees it with the connection.
    static_cast<void>(app.release());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "start_to_result: %s\n", error.what());
    return 1;
  }
}
