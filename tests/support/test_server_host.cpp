// Runs the tests' HTTPS server on the host for test programs that cannot run
// it in their own process: the Windows build, under Wine, has no OpenSSL. Each
// control connection on 127.0.0.1 gets a server of its own, driven by the
// messages of test_server_wire.h, until the connection closes.
//
// Usage: test_server_host PORT_FILE
//   listens on a free port of 127.0.0.1, writes it to PORT_FILE (whole, by a
//   rename) and serves until it is killed.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/https_test_server.h"
#include "support/test_server_wire.h"

namespace {

using tovrel::testing::HttpsTestServer;
using tovrel::testing::Reply;
using tovrel::testing::ReplyMode;
using tovrel::testing::wire::Message;

// Fills exactly `length` bytes; false on end of file or error, which ends the caller's decode.
bool read_exact(int fd, char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t count = ::recv(fd, data, length, 0);
    if (count <= 0) return false;
    data += count;
    length -= static_cast<std::size_t>(count);
  }
  return true;
}

bool send_message(int fd, const Message& message) {
  const std::string bytes = tovrel::testing::wire::encode(message);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a closed peer a failed send rather than a SIGPIPE that would end the
    // whole host process.
    const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) return false;
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

Reply reply_of(const Message& message) {
  // Mirrors set_reply's layout: "set", host, mode, status, body, content type, delay in
  // milliseconds, then name and value pairs; e.g. nine fields carry one header. A non-number
  // throws from std::stoi and becomes an "error" answer.
  if (message.size() < 7 || (message.size() - 7) % 2 != 0) {
    throw std::invalid_argument("set: wrong number of fields");
  }
  const int mode = std::stoi(message[2]);
  // ExpiredCert is the last enumerator, so any ordinal up to it is a valid mode.
  if (mode < 0 || mode > static_cast<int>(ReplyMode::ExpiredCert)) {
    throw std::invalid_argument("set: no such mode");
  }
  Reply reply;
  reply.mode = static_cast<ReplyMode>(mode);
  reply.status = std::stoi(message[3]);
  reply.body = message[4];
  reply.content_type = message[5];
  reply.delay = std::chrono::milliseconds(std::stol(message[6]));
  for (std::size_t at = 7; at < message.size(); at += 2) {
    reply.headers.emplace_back(message[at], message[at + 1]);
  }
  return reply;
}

Message answer(HttpsTestServer& server, const Message& message) {
  if (message.empty()) throw std::invalid_argument("empty message");
  if (message[0] == "set") {
    // Every answer starts with "ok", which the client drops.
    server.set_reply(message.at(1), reply_of(message));
    return {"ok"};
  }
  if (message[0] == "log") {
    Message reply{"ok"};
    for (auto& host : server.request_log()) reply.push_back(std::move(host));
    return reply;
  }
  if (message[0] == "clear") {
    server.clear_log();
    return {"ok"};
  }
  throw std::invalid_argument("unknown command " + message[0]);
}

// One control connection: its server lives as long as the connection.
void serve(int fd) {
  const auto read = [fd](char* data, std::size_t length) { return read_exact(fd, data, length); };
  try {
    const auto open = tovrel::testing::wire::decode(read);
    // The open message carries exactly one field, the wanted port; anything else ends the
    // connection with only a line on stderr.
    if (!open || open->size() != 2 || (*open)[0] != "open") {
      throw std::invalid_argument("the first message must be open");
    }
    std::unique_ptr<HttpsTestServer> server;
    try {
      // A port that cannot be had is sent back as "error"; this path closes the socket itself
      // because it returns early.
      server = std::make_unique<HttpsTestServer>(std::stoi((*open)[1]));
    } catch (const std::exception& error) {
      send_message(fd, {"error", error.what()});
      ::close(fd);
      return;
    }
    // The first answer gives the bound port and the CA file's host path. From then on, a failing
    // command yields an "error" answer, but the connection goes on.
    if (send_message(fd, {"ok", std::to_string(server->port()), server->ca_file()})) {
      // Ends when the client closes the connection; the server is then destroyed as `server`
      // leaves scope.
      while (const auto message = tovrel::testing::wire::decode(read)) {
        Message reply;
        try {
          reply = answer(*server, *message);
        } catch (const std::exception& error) {
          reply = {"error", error.what()};
        }
        if (!send_message(fd, reply)) break;
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "test_server_host: %s\n", error.what());
  }
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: test_server_host PORT_FILE\n");
    return 2;
  }
  const int listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The address's port is 0, so the kernel picks a free one, which getsockname reads back.
  if (listen_fd < 0 || ::bind(listen_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listen_fd, 64) != 0 ||
      ::getsockname(listen_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("test_server_host: cannot listen on 127.0.0.1");
    return 1;
  }
  const std::string port_file = argv[1];
  {
    // Written under a temporary name and renamed, so a reader finds either no file or the whole
    // number.
    std::ofstream out(port_file + ".new");
    out << ntohs(address.sin_port) << "\n";
    if (!out.flush()) {
      std::fprintf(stderr, "test_server_host: cannot write %s\n", port_file.c_str());
      return 1;
    }
  }
  std::rename((port_file + ".new").c_str(), port_file.c_str());
  for (;;) {
    const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    // Each connection gets its own detached thread and server; a failed accept is retried.
    if (fd >= 0) std::thread(serve, fd).detach();
  }
}
