/*
 * Runs loopback UDP name servers that fail in one of three ways, and points the system's resolver
 * at them for one thread. Each server takes the first free 127.53.x.y address on port 53. A Silent
 * server keeps its bound socket and never reads it. A Refusing server has a thread that sends
 * every query back flagged REFUSED, until a byte on its stop pipe ends it. A Closed server binds
 * only to find a free address, then closes.
 */
#include "support/name_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace tovrel::testing {
namespace {

// Addresses are handed out from 127.53.x.y, starting at a place set by the
// process id, so that test programs running side by side rarely meet.
std::string next_loopback_address() {
  // Starting at pid * 7 separates processes; the unsigned counter may wrap, since only the
  // remainder is used.
  static std::atomic<unsigned> counter{static_cast<unsigned>(::getpid()) * 7U};
  const unsigned n = counter.fetch_add(1) % (250U * 250U);
  return "127.53." + std::to_string(1 + n / 250) + "." + std::to_string(1 + n % 250);
}

sockaddr_in socket_address(const std::string& address, int port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, address.c_str(), &result.sin_addr);
  return result;
}

// Returns the reply that refuses `query`: the same message, marked as a
// response with the code REFUSED (5).
std::string refusal_of(std::string query) {
  // A datagram shorter than the 12 header bytes gets an empty datagram back.
  if (query.size() < 12) return {};
  query[2] = static_cast<char>(static_cast<unsigned char>(query[2]) | 0x80);  // QR
  // Sets RCODE, the low four bits of byte 3, to 5 and keeps the other flags; the ID and question
  // stay, so the reply matches its query.
  query[3] = static_cast<char>((static_cast<unsigned char>(query[3]) & 0xF0) | 5);
  return query;
}

}  // namespace

struct FaultyNameServer::Impl {
  NameServerFault fault;
  std::string address;
  int fd = -1;
  int stop_pipe[2] = {-1, -1};
  std::thread responder;

  void answer_every_query() {
    char buffer[1500];
    for (;;) {
      pollfd ready[2] = {{fd, POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
      if (::poll(ready, 2, -1) < 0 && errno != EINTR) return;
      if (ready[1].revents != 0) return;
      if ((ready[0].revents & POLLIN) == 0) continue;
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t count =
          ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (count <= 0) continue;
      const std::string reply = refusal_of(std::string(buffer, static_cast<std::size_t>(count)));
      ::sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
  }
};

FaultyNameServer::FaultyNameServer(NameServerFault fault) : impl_(std::make_unique<Impl>()) {
  impl_->fault = fault;
  // Tries up to 100 addresses; one already bound is skipped, but a failed socket() stops the
  // search at once.
  for (int attempt = 0; attempt < 100 && impl_->address.empty(); ++attempt) {
    const std::string address = next_loopback_address();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) break;
    const sockaddr_in where = socket_address(address, 53);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
      ::close(fd);
      continue;
    }
    impl_->address = address;
    // A closed server's address is one that was free a moment ago.
    if (fault == NameServerFault::Closed) {
      ::close(fd);
    } else {
      impl_->fd = fd;
    }
  }
  if (impl_->address.empty()) {
    throw std::runtime_error("FaultyNameServer: no free loopback address for port 53");
  }
  if (fault == NameServerFault::Refusing) {
    if (::pipe2(impl_->stop_pipe, O_CLOEXEC) != 0) {
      throw std::runtime_error("FaultyNameServer: pipe");
    }
    // The thread holds the raw Impl pointer, which stays valid because the destructor joins it
    // before impl_ is freed.
    impl_->responder = std::thread([impl = impl_.get()] { impl->answer_every_query(); });
  }
}

FaultyNameServer::~FaultyNameServer() {
  if (impl_->responder.joinable()) {
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = ::write(impl_->stop_pipe[1], &stop, 1);
    impl_->responder.join();
  }
  // Descriptors never opened are still -1 and are skipped: Closed has none, Silent only its
  // socket.
  for (const int fd : {impl_->fd, impl_->stop_pipe[0], impl_->stop_pipe[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

const std::string& FaultyNameServer::address() const { return impl_->address; }

std::string use_name_servers_in_this_thread(const std::vector<std::string>& name_servers) {
  if (::geteuid() != 0) return "not root";
  if (::unshare(CLONE_NEWNS) != 0) {
    return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
  }
  // Nothing mounted here may reach the system's own namespace.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("making / private: ") + std::strerror(errno);
  }
  char path[] = "/tmp/tovrel-resolv-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return "cannot create a resolv.conf";
  std::string text;
  for (const std::string& server : name_servers) text += "nameserver " + server + "\n";
  // An empty list still counts as written, zero bytes of zero, so an empty resolv.conf is bound.
  const bool is_written =
      ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  const int bound = is_written ? ::mount(path, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) : -1;
  // Saved before unlink, which can overwrite errno.
  const int bind_error = errno;
  // The mount holds the file; its name is no longer needed.
  ::unlink(path);
  if (!is_written) return "cannot write a resolv.conf";
  if (bound != 0) return std::string("binding over /etc/resolv.conf: ") + std::strerror(bind_error);
  return {};
}

std::string run_with_name_servers(const std::vector<std::string>& name_servers,
                                  const std::function<void()>& body) {
  std::string why_not;
  // The references stay valid because join comes before return; an exception leaving `body`
  // reaches the thread's top and calls std::terminate.
  std::thread worker([&] {
    why_not = use_name_servers_in_this_thread(name_servers);
    if (why_not.empty()) body();
  });
  worker.join();
  return why_not;
}

}  // namespace tovrel::testing
