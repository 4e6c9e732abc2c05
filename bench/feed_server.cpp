// A local HTTPS price feed and status server for the start-up measurements,
// in a process of its own so that the program measured pays only the
// client's share. Prints "PORT CA_FILE" on one line, then serves until
// SIGTERM or SIGINT.
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "support/https_test_server.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void request_stop(int) { stop_requested = 1; }

}  // namespace

int main() {
  using tovrel::testing::Reply;
  // The signals stay blocked except inside sigsuspend, so none is lost
  // between the check and the wait.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  sigprocmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGTERM, request_stop);
  std::signal(SIGINT, request_stop);

  tovrel::testing::HttpsTestServer server;
  Reply feed;
  feed.body = tovrel::testing::good_feed_document();
  for (int mirror = 1; mirror <= 5; ++mirror) {
    server.set_reply("call" + std::to_string(mirror) + ".localhost", feed);
  }
  // The common case: the program is up to date and there is no message.
  Reply status;
  status.body = R"({"version":"1.4.2","message":""})";
  server.set_reply("status.localhost", status);

  std::printf("%d %s\n", server.port(), server.ca_file().c_str());
  std::fflush(stdout);

  sigset_t waiting;
  sigemptyset(&waiting);
  while (stop_requested == 0) sigsuspend(&waiting);
  return 0;
}
