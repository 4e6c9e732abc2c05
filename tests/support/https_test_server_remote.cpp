// The tests' HTTPS server for the Windows build: the same server, run on the
// host by test_server_host (Wine shares the host's network), and driven from
// here over a control connection. TOVREL_TEST_SERVER_PORT_FILE names the file
// that holds the host's control port.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "support/https_test_server.h"
#include "support/test_server_wire.h"

namespace tovrel::testing {
namespace {

// Lowercases byte by byte through unsigned char, so bytes above 127 reach std::tolower as valid
// values; names go to the host, and are compared with its log, in this form.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Reads the port that test_server_host writes by a rename, so a read sees either no file or the
// whole number.
int control_port() {
  const char* file = std::getenv("TOVREL_TEST_SERVER_PORT_FILE");
  if (file == nullptr || *file == '\0') {
    throw std::runtime_error("HttpsTestServer: TOVREL_TEST_SERVER_PORT_FILE is not set");
  }
  int port = 0;
  // A missing file, a non-number and any value outside 1..65535 all give the same error.
  if (!(std::ifstream(file) >> port) || port <= 0 || port > 65535) {
    throw std::runtime_error(std::string("HttpsTestServer: no control port in ") + file);
  }
  return port;
}

}  // namespace

// One control connection per server object; `port` and `ca_path` hold what the host answered to
// "open", and `mutex` keeps each request and its answer together.
struct HttpsTestServer::Impl {
  SOCKET socket = INVALID_SOCKET;
  std::mutex mutex;
  int port = 0;
  std::string ca_path;

  Impl() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
  }
  // Closing the socket ends the control connection, and the host then destroys the server it made
  // for it.
  ~Impl() {
    if (socket != INVALID_SOCKET) closesocket(socket);
    WSACleanup();
  }

  void connect_to_host() {
    socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(control_port()));
    if (socket == INVALID_SOCKET ||
        ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("HttpsTestServer: test_server_host does not answer");
    }
    // Small requests answered at once; waiting to fill a packet costs each call 40 ms.
    const BOOL on = TRUE;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  }

  // Sends `message` and returns the fields of the "ok" answer after "ok".
  wire::Message exchange(const wire::Message& message) {
    // Held across both send and receive, because answers carry no request id: the next answer on
    // the wire belongs to whoever sent last.
    std::lock_guard lock(mutex);
    const std::string bytes = wire::encode(message);
    for (std::size_t sent = 0; sent < bytes.size();) {
      const int count =
          ::send(socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
      if (count <= 0) throw std::runtime_error("HttpsTestServer: test_server_host went away");
      sent += static_cast<std::size_t>(count);
    }
    // The reader must fill exactly `length` bytes and reports false on a closed connection or
    // error; an empty result is then taken as the host going away.
    const auto answer = wire::decode([this](char* data, std::size_t length) {
      while (length > 0) {
        const int count = ::recv(socket, data, static_cast<int>(length), 0);
        if (count <= 0) return false;
        data += count;
        length -= static_cast<std::size_t>(count);
      }
      return true;
    });
    if (!answer || answer->empty()) {
      throw std::runtime_error("HttpsTestServer: test_server_host went away");
    }
    // The host answers "error" and its text, e.g. {"error", "set: no such mode"}, which becomes
    // the exception's message.
    if ((*answer)[0] != "ok") {
      throw std::runtime_error("HttpsTestServer: " + (answer->size() > 1 ? (*answer)[1] : ""));
    }
    // Drops the leading "ok", so "open" yields {port, CA path} and "log" yields only the host
    // names.
    return wire::Message(answer->begin() + 1, answer->end());
  }
};

HttpsTestServer::HttpsTestServer(int port, ServerTls tls) : impl_(std::make_unique<Impl>()) {
  if (port < 0 || port > 65535) throw std::invalid_argument("HttpsTestServer: port out of range");
  // Checked before connecting; the host's server is always built with its default TLS.
  if (tls != ServerTls::Modern) {
    throw std::invalid_argument("HttpsTestServer: the host's server is a modern one only");
  }
  impl_->connect_to_host();
  // The port goes as text; 0 asks the host for a free port, and the answer's first field is the
  // port actually bound, e.g. {"44321", "/tmp/t/ca.pem"} gives 44321 and "Z:/tmp/t/ca.pem".
  const auto opened = impl_->exchange({"open", std::to_string(port)});
  if (opened.size() != 2) throw std::runtime_error("HttpsTestServer: bad answer to open");
  impl_->port = std::stoi(opened[0]);
  // The host's / is drive Z: under Wine.
  impl_->ca_path = "Z:" + opened[1];
}

HttpsTestServer::~HttpsTestServer() = default;

int HttpsTestServer::port() const { return impl_->port; }

std::string HttpsTestServer::ca_file() const { return impl_->ca_path; }

void HttpsTestServer::set_reply(const std::string& host, Reply reply) {
  // Field order matches reply_of in test_server_host: seven fields, then one name and one value
  // per extra header. The mode goes as its enum ordinal, the delay in milliseconds.
  wire::Message message{"set",
                        lower(host),
                        std::to_string(static_cast<int>(reply.mode)),
                        std::to_string(reply.status),
                        std::move(reply.body),
                        std::move(reply.content_type),
                        std::to_string(reply.delay.count())};
  for (auto& [name, value] : reply.headers) {
    message.push_back(std::move(name));
    message.push_back(std::move(value));
  }
  impl_->exchange(message);
}

std::vector<std::string> HttpsTestServer::request_log() const { return impl_->exchange({"log"}); }

int HttpsTestServer::request_count(const std::string& host) const {
  const auto log = request_log();
  // Counts exact matches of the lowercased name, so "Call1.localhost" and "call1.localhost" count
  // alike.
  return static_cast<int>(std::count(log.begin(), log.end(), lower(host)));
}

void HttpsTestServer::clear_log() { impl_->exchange({"clear"}); }

}  // namespace tovrel::testing
