// Name servers that fail as filtered networks do, for the tests of name
// look-ups through the system's own resolver: each listens on UDP port 53
// of an address of its own in 127.0.0.0/8, since resolv.conf takes no port.
// And a way to make the system's resolver use them: a private mount
// namespace in which a resolv.conf of the test's is bound over
// /etc/resolv.conf. Linux only; making the namespace needs root.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovrel::testing {

enum class NameServerFault {
  Silent,    // takes every query and never answers
  Refusing,  // answers every query with REFUSED
  Closed,    // nothing listens: the kernel answers "port unreachable"
};

class FaultyNameServer {
 public:
  // Takes a free loopback address and listens there (not for Closed);
  // throws std::runtime_error when none can be had.
  explicit FaultyNameServer(NameServerFault fault);
  ~FaultyNameServer();
  FaultyNameServer(const FaultyNameServer&) = delete;
  FaultyNameServer& operator=(const FaultyNameServer&) = delete;

  // "127.x.y.z", for a nameserver line.
  const std::string& address() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Moves the calling thread into a mount namespace of its own, in which
// /etc/resolv.conf lists `name_servers` and nothing else (with the resolver's
// usual time-outs and attempts). Threads it starts afterwards share that
// view; the rest of the process keeps the system's. Returns an empty text on
// success, else why it cannot be done (not root, no namespaces).
std::string use_name_servers_in_this_thread(const std::vector<std::string>& name_servers);

// Runs `body` on a new thread moved as above and waits for it; returns an
// empty text, or why the thread could not be moved (then `body` did not run).
std::string run_with_name_servers(const std::vector<std::string>& name_servers,
                                  const std::function<void()>& body);

}  // namespace tovrel::testing
