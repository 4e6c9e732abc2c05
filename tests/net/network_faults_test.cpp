// Networks as users meet them behind filters and failing links: a name
// server that never answers, a connection attempt that is dropped, a proxy
// or a server that accepts and then says nothing. Each request must end at
// its time-out, whatever part of it the network holds up.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "error_names.h"
#include "net/https_client.h"
#include "support/https_test_server.h"
#include "support/name_servers.h"

namespace tovrel::net {
namespace {

using std::chrono::milliseconds;
using testing::FaultyNameServer;
using testing::HttpsTestServer;
using testing::NameServerFault;
using testing::ReplyMode;
using Clock = std::chrono::steady_clock;

// The time-out of these requests. The system resolver's own retries take
// 10 s (one name server) or 28 s (three) with the usual settings, so a
// look-up that outlives the time-out cannot pass for one that ends with it.
constexpr milliseconds kTimeout{2000};
// Seconds past the time-out a request may take on a loaded machine; each
// fault, unbounded, would take 10 s or more.
constexpr double kMargin = 1.5;

sockaddr_in loopback(int port = 0) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

int port_of(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// A TCP port on 127.0.0.1 that fails a client in one of these ways.
enum class PortFault {
  DropsConnecting,    // its queue is full: the kernel drops each new connection attempt
  AcceptsSilently,    // connections are completed and never answered
  ProxyStallsTunnel,  // a proxy that grants the tunnel, then never forwards a byte
};

class FaultyPort {
 public:
  explicit FaultyPort(PortFault fault) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const sockaddr_in address = loopback();
    ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    port_ = port_of(fd_);
    if (fault == PortFault::DropsConnecting) {
      // A backlog of 0 holds one completed connection; this one fills it.
      ::listen(fd_, 0);
      filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_in self = loopback(port_);
      ::connect(filler_, reinterpret_cast<const sockaddr*>(&self), sizeof self);
    } else {
      ::listen(fd_, 8);
    }
    if (fault == PortFault::ProxyStallsTunnel) {
      if (::pipe(stop_pipe_) != 0) throw std::runtime_error("FaultyPort: pipe");
      proxy_ = std::thread([this] { grant_tunnels(); });
    }
  }
  ~FaultyPort() {
    if (proxy_.joinable()) {
      const char stop = 1;
      [[maybe_unused]] const ssize_t written = ::write(stop_pipe_[1], &stop, 1);
      proxy_.join();
    }
    for (const int fd : {fd_, filler_, stop_pipe_[0], stop_pipe_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }
  FaultyPort(const FaultyPort&) = delete;
  FaultyPort& operator=(const FaultyPort&) = delete;

  int port() const { return port_; }

 private:
  // Answers each CONNECT with 200 and keeps the connection open, silent.
  void grant_tunnels() {
    std::vector<int> clients;
    for (;;) {
      pollfd ready[2] = {{fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
      if (::poll(ready, 2, -1) < 0 || ready[1].revents != 0) break;
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      clients.push_back(client);
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        request.append(buffer, static_cast<std::size_t>(count));
      }
      constexpr char granted[] = "HTTP/1.1 200 Connection established\r\n\r\n";
      ::send(client, granted, sizeof granted - 1, MSG_NOSIGNAL);
    }
    for (const int client : clients) ::close(client);
  }

  int fd_;
  int filler_ = -1;
  int port_ = 0;
  int stop_pipe_[2] = {-1, -1};
  std::thread proxy_;
};

// Sets environment variables for its life, and puts back what was there.
class ScopedEnvironment {
 public:
  void set(const char* name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
    put(name, value);
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) put(it->first, it->second);
  }

 private:
  static void put(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// One request through a faulty network: how long it took and how it ended.
struct Outcome {
  HttpsReply reply;
  double seconds = 0;
};

Outcome timed_get(const std::string& url, const HttpsOptions& options) {
  const auto start = Clock::now();
  Outcome outcome;
  outcome.reply = https_get(url, options);
  outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return outcome;
}

void expect_ends_by(const Outcome& outcome, HttpsError expected, double seconds) {
  EXPECT_STREQ(name_of(outcome.reply.error), name_of(expected)) << outcome.reply.error_text;
  EXPECT_LE(outcome.seconds, seconds);
  std::printf("    %.2f s  %s\n", outcome.seconds, outcome.reply.error_text.c_str());
}

class NetworkFaultTest : public ::testing::Test {
 protected:
  NetworkFaultTest() {
    options.test_ca_file = server.ca_file();
    options.timeout = kTimeout;
    // Long enough that the time-out, not the deadline, ends each request.
    options.deadline = milliseconds(20000);
    server.set_reply("call5.localhost", {.body = "{}"});
  }

  HttpsTestServer server;
  HttpsOptions options;
};

TEST_F(NetworkFaultTest, EachWaitEndsAtItsTimeOut) {
  const double by = static_cast<double>(kTimeout.count()) / 1000 + kMargin;
  struct Case {
    const char* name;
    std::optional<PortFault> server_fault;  // the server's own port, when unset
    std::optional<PortFault> proxy_fault;   // no proxy, when unset
    ReplyMode reply_mode;
  };
  const Case cases[] = {
      {"connection attempt dropped", PortFault::DropsConnecting, {}, ReplyMode::Normal},
      {"TLS handshake never answered", PortFault::AcceptsSilently, {}, ReplyMode::Normal},
      {"proxy accepts and says nothing", {}, PortFault::AcceptsSilently, ReplyMode::Normal},
      {"proxy drops the connection attempt", {}, PortFault::DropsConnecting, ReplyMode::Normal},
      {"proxy grants the tunnel, then nothing",
       {},
       PortFault::ProxyStallsTunnel,
       ReplyMode::Normal},
      {"request never answered", {}, {}, ReplyMode::Silence},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::printf("  %s\n", c.name);
    server.set_reply("call5.localhost", {.mode = c.reply_mode, .body = "{}"});
    std::unique_ptr<FaultyPort> faulty_server;
    std::unique_ptr<FaultyPort> proxy;
    std::string url = server.url("call5.localhost", "/ajax.json");
    if (c.server_fault) {
      faulty_server = std::make_unique<FaultyPort>(*c.server_fault);
      url = "https://call5.localhost:" + std::to_string(faulty_server->port()) + "/ajax.json";
    }
    ScopedEnvironment environment;
    for (const char* name :
         {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      environment.set(name, std::nullopt);
    }
    if (c.proxy_fault) {
      proxy = std::make_unique<FaultyPort>(*c.proxy_fault);
      environment.set("https_proxy", "http://127.0.0.1:" + std::to_string(proxy->port()));
    }
    expect_ends_by(timed_get(url, options), HttpsError::Timeout, by);
  }
}

// The name look-up runs in the system's resolver, on a thread of libcurl's:
// the test gives that resolver name servers that fail, through a resolv.conf
// of its own in a private mount namespace. That needs root, as CI has.
TEST_F(NetworkFaultTest, NameLookUpEndsAtItsTimeOut) {
  const double by = static_cast<double>(kTimeout.count()) / 1000 + kMargin;
  struct Case {
    const char* name;
    std::vector<NameServerFault> name_servers;
    HttpsError expected;
    double end_by;
  };
  const Case cases[] = {
      {"one silent name server", {NameServerFault::Silent}, HttpsError::Timeout, by},
      {"three silent name servers",
       {NameServerFault::Silent, NameServerFault::Silent, NameServerFault::Silent},
       HttpsError::Timeout,
       by},
      {"a name server that refuses", {NameServerFault::Refusing}, HttpsError::Resolve, 1.0},
      {"no name server listening", {NameServerFault::Closed}, HttpsError::Resolve, 1.0},
      {"a refusing one before a silent one",
       {NameServerFault::Refusing, NameServerFault::Silent},
       HttpsError::Timeout,
       by},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::printf("  %s\n", c.name);
    std::vector<std::unique_ptr<FaultyNameServer>> name_servers;
    std::vector<std::string> addresses;
    for (const NameServerFault fault : c.name_servers) {
      name_servers.push_back(std::make_unique<FaultyNameServer>(fault));
      addresses.push_back(name_servers.back()->address());
    }
    Outcome outcome;
    // A name the resolver must ask for (curl answers *.localhost itself),
    // under a domain reserved for tests.
    const std::string why_not = testing::run_with_name_servers(
        addresses, [&] { outcome = timed_get("https://call5.tovrel.test/ajax.json", options); });
    if (!why_not.empty()) GTEST_SKIP() << "no private resolv.conf: " << why_not;
    expect_ends_by(outcome, c.expected, c.end_by);
  }
}

}  // namespace
}  // namespace tovrel::net
