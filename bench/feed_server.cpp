// A local HTTPS price feed and status server, in a process of its own: for
// the start-up measurements, so that the program measured pays only the
// client's share, and for the offline demo. Prints "PORT CA_FILE" on one
// line, then serves until SIGTERM or SIGINT.
//
// Usage: feed_server [--port N] [--feed FILE] [--status FILE]
//   --port N       listen on 127.0.0.1:N (default: a free port)
//   --feed FILE    the feed document all five mirrors answer (default: a
//                  small good document)
//   --status FILE  the status document (default: this version, no message)
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/https_test_server.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void request_stop(int) { stop_requested = 1; }

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct Options {
  int port = 0;
  std::string feed_file;
  std::string status_file;
};

Options parse_options(int argc, char** argv) {
  Options options;
  for (int at = 1; at < argc; at += 2) {
    const std::string_view name = argv[at];
    if (at + 1 >= argc) throw std::invalid_argument(std::string(name) + " needs a value");
    const std::string value = argv[at + 1];
    if (name == "--port") {
      char* end = nullptr;
      const long port = std::strtol(value.c_str(), &end, 10);
      if (end == value.c_str() || *end != '\0' || port <= 0 || port > 65535) {
        throw std::invalid_argument("bad port " + value);
      }
      options.port = static_cast<int>(port);
    } else if (name == "--feed") {
      options.feed_file = value;
    } else if (name == "--status") {
      options.status_file = value;
    } else {
      throw std::invalid_argument("unknown option " + std::string(name));
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  // The signals stay blocked except inside sigsuspend, so none is lost
  // between the check and the wait.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  sigprocmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGTERM, request_stop);
  std::signal(SIGINT, request_stop);

  try {
    const Options options = parse_options(argc, argv);
    tovrel::testing::HttpsTestServer server(options.port);
    // By default the common case: the program is up to date and there is no
    // message.
    server.serve_feed_and_status(options.feed_file.empty() ? tovrel::testing::good_feed_document()
                                                           : read_file(options.feed_file),
                                 options.status_file.empty() ? R"({"version":"1.4.2","message":""})"
                                                             : read_file(options.status_file));

    std::printf("%d %s\n", server.port(), server.ca_file().c_str());
    std::fflush(stdout);

    sigset_t waiting;
    sigemptyset(&waiting);
    while (stop_requested == 0) sigsuspend(&waiting);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "feed_server: %s\n", error.what());
    return 1;
  }
}
