// The Windows build against the user's proxy settings, written where Windows
// keeps them (the current user's Internet Settings) as the system's dialog
// writes them. A local proxy grants CONNECT tunnels to one of the HTTPS
// servers that tls_servers.sh runs, and counts the tunnels it was asked for:
// requests go through it exactly when the settings say so, and the server's
// certificate is still checked at the far end of the tunnel.
#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/https_client.h"

namespace tovrel::net {
namespace {

using namespace std::chrono_literals;

std::map<std::string, std::string> read_servers(std::string& directory) {
  std::map<std::string, std::string> ports;
  const char* list = std::getenv("TOVREL_TLS_SERVERS");
  if (list == nullptr) return ports;
  const std::string file = list;
  directory = file.substr(0, file.find_last_of("/\\") + 1);
  std::ifstream in(file);
  std::string name, port;
  while (in >> name >> port) ports[name] = port;
  return ports;
}

SOCKET listen_locally(int& port) {
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof(address);
  if (listener == INVALID_SOCKET ||
      bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener, 8) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return INVALID_SOCKET;
  }
  port = ntohs(address.sin_port);
  return listener;
}

// Reads up to the blank line that ends a request's head.
std::string read_head(SOCKET socket) {
  std::string head;
  char c = 0;
  while (head.size() < 8192 && recv(socket, &c, 1, 0) == 1) {
    head += c;
    if (head.ends_with("\r\n\r\n")) break;
  }
  return head;
}

void send_all(SOCKET socket, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const int n = send(socket, text.data() + sent, static_cast<int>(text.size() - sent), 0);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// Accepts connections one at a time on 127.0.0.1 and hands each to `serve`
// until it is destroyed.
class LocalServer {
 public:
  template <typename Serve>
  explicit LocalServer(Serve serve) : listener_(listen_locally(port_)) {
    thread_ = std::thread([this, serve] {
      for (;;) {
        const SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        serve(client);
        closesocket(client);
      }
    });
  }
  ~LocalServer() {
    closesocket(listener_);
    thread_.join();
  }
  int port() const { return port_; }

 private:
  int port_ = 0;
  SOCKET listener_;
  std::thread thread_;
};

// An HTTP proxy that tunnels every CONNECT to one port on 127.0.0.1, the
// target's name notwithstanding, and keeps the targets it was asked for.
class TunnelingProxy {
 public:
  explicit TunnelingProxy(int server_port)
      : server_([this, server_port](SOCKET client) { tunnel(client, server_port); }) {}
  int port() const { return server_.port(); }
  std::vector<std::string> targets() {
    const std::lock_guard lock(mutex_);
    return targets_;
  }

 private:
  void tunnel(SOCKET client, int server_port) {
    const std::string head = read_head(client);
    if (!head.starts_with("CONNECT ")) {
      send_all(client, "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    {
      const std::lock_guard lock(mutex_);
      targets_.push_back(head.substr(8, head.find(' ', 8) - 8));
    }
    const SOCKET server = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(server_port));
    if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      send_all(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
      closesocket(server);
      return;
    }
    send_all(client, "HTTP/1.1 200 Connection established\r\n\r\n");
    char buffer[16384];
    for (bool open = true; open;) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(client, &readable);
      FD_SET(server, &readable);
      timeval wait{10, 0};
      if (select(0, &readable, nullptr, nullptr, &wait) <= 0) break;
      for (const auto& [from, to] : {std::pair{client, server}, std::pair{server, client}}) {
        if (!FD_ISSET(from, &readable)) continue;
        const int n = recv(from, buffer, sizeof(buffer), 0);
        if (n <= 0) {
          open = false;
          break;
        }
        send_all(to, std::string(buffer, static_cast<std::size_t>(n)));
      }
    }
    closesocket(server);
  }

  std::mutex mutex_;
  std::vector<std::string> targets_;
  LocalServer server_;
};

// Serves one automatic configuration script to every GET.
class ScriptServer {
 public:
  explicit ScriptServer(std::string script)
      : script_(std::move(script)), server_([this](SOCKET client) {
          read_head(client);
          send_all(client,
                   "HTTP/1.1 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\n"
                   "Content-Length: " +
                       std::to_string(script_.size()) + "\r\nConnection: close\r\n\r\n" + script_);
        }) {}
  std::string url() const {
    return "http://127.0.0.1:" + std::to_string(server_.port()) + "/proxy.pac";
  }

 private:
  std::string script_;
  LocalServer server_;
};

// The current user's connection settings, in the layout the system's proxy
// dialog stores: a version, a change counter, the flags, then the proxy
// list, the bypass list and the configuration script's address, each a
// length and its bytes.
constexpr DWORD kDirect = 1, kManualProxy = 2, kScript = 4;

std::vector<BYTE> connection_settings(DWORD flags, const std::string& proxy,
                                      const std::string& bypass, const std::string& script_url) {
  std::vector<BYTE> blob;
  const auto put_dword = [&blob](DWORD value) {
    for (int i = 0; i < 4; ++i) blob.push_back(static_cast<BYTE>(value >> (8 * i)));
  };
  const auto put_text = [&](const std::string& text) {
    put_dword(static_cast<DWORD>(text.size()));
    blob.insert(blob.end(), text.begin(), text.end());
  };
  put_dword(0x46);
  put_dword(1);
  put_dword(flags);
  put_text(proxy);
  put_text(bypass);
  put_text(script_url);
  blob.resize(blob.size() + 32, 0);  // the rest: the last detection's results, none here
  return blob;
}

constexpr wchar_t kConnections[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
constexpr wchar_t kSettingsValue[] = L"DefaultConnectionSettings";

class SystemProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    ports_ = read_servers(directory_);
    if (ports_.size() != 4) GTEST_FAIL() << "TOVREL_TLS_SERVERS names no servers";
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      _putenv_s(name, "");
    }
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kConnections, 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
    DWORD size = 0;
    if (RegQueryValueExW(key_, kSettingsValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
      saved_.emplace(size);
      RegQueryValueExW(key_, kSettingsValue, nullptr, nullptr, saved_->data(), &size);
    }
  }
  void TearDown() override {
    if (saved_) {
      RegSetValueExW(key_, kSettingsValue, 0, REG_BINARY, saved_->data(),
                     static_cast<DWORD>(saved_->size()));
    } else {
      RegDeleteValueW(key_, kSettingsValue);
    }
    RegCloseKey(key_);
    WSACleanup();
  }

  void set_settings(const std::vector<BYTE>& blob) {
    ASSERT_EQ(RegSetValueExW(key_, kSettingsValue, 0, REG_BINARY, blob.data(),
                             static_cast<DWORD>(blob.size())),
              ERROR_SUCCESS);
  }
  int port(const std::string& server) const { return std::stoi(ports_.at(server)); }
  // The good server's name and port, which the proxy is asked to reach.
  std::string url() const { return "https://call5.localhost:" + ports_.at("good") + "/ok.txt"; }
  std::string target() const { return "call5.localhost:" + ports_.at("good"); }
  HttpsReply get() const {
    return https_get(url(), {.timeout = 10s, .test_ca_file = directory_ + "ca.pem"});
  }

  std::string directory_;
  std::map<std::string, std::string> ports_;
  HKEY key_ = nullptr;
  std::optional<std::vector<BYTE>> saved_;
};

TEST_F(SystemProxy, ManualProxyAndBypassList) {
  TunnelingProxy proxy(port("good"));
  const std::string at = "127.0.0.1:" + std::to_string(proxy.port());
  struct Case {
    const char* name;
    DWORD flags;
    std::string proxy;
    std::string bypass;
    bool goes_through_proxy;
  };
  const Case cases[] = {
      {"one proxy for all", kManualProxy, at, "", true},
      {"a proxy for https", kManualProxy, "http=127.0.0.1:9;https=" + at, "", true},
      {"a proxy for plain http only", kManualProxy, "http=" + at, "", false},
      {"host in the bypass list", kManualProxy, at, "intranet;*.localhost", false},
      {"host not in the bypass list", kManualProxy, at, "<local>;*.example", true},
      {"proxy set, but switched off", kDirect, at, "", false},
  };
  std::size_t tunnels = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_settings(connection_settings(c.flags, c.proxy, c.bypass, ""));
    const HttpsReply reply = get();
    EXPECT_EQ(reply.error, HttpsError::None) << reply.error_text;
    EXPECT_EQ(reply.body, "ok\n");
    const auto targets = proxy.targets();
    if (c.goes_through_proxy) {
      ASSERT_EQ(targets.size(), tunnels + 1);
      EXPECT_EQ(targets.back(), target());
    } else {
      EXPECT_EQ(targets.size(), tunnels);
    }
    tunnels = targets.size();
  }
}

TEST_F(SystemProxy, AutomaticConfigurationScript) {
  TunnelingProxy proxy(port("good"));
  const ScriptServer script(
      "function FindProxyForURL(url, host) {\n"
      "  if (shExpMatch(host, \"*.localhost\")) return \"PROXY 127.0.0.1:" +
      std::to_string(proxy.port()) +
      "\";\n"
      "  return \"DIRECT\";\n"
      "}\n");
  // The manual proxy is a closed port: the script's answer must win over it.
  set_settings(connection_settings(kManualProxy | kScript, "127.0.0.1:9", "", script.url()));
  const HttpsReply reply = get();
  EXPECT_EQ(reply.error, HttpsError::None) << reply.error_text;
  EXPECT_EQ(reply.body, "ok\n");
  EXPECT_EQ(proxy.targets(), std::vector<std::string>{target()});
}

TEST_F(SystemProxy, CertificateIsCheckedThroughTheTunnel) {
  // The proxy hands the tunnel to servers whose certificate is not one for
  // the name asked for, or not from the trusted CA: the request fails as a
  // TLS failure, as it would directly.
  for (const char* server : {"wrong", "unknown", "expired"}) {
    SCOPED_TRACE(server);
    TunnelingProxy proxy(port(server));
    set_settings(
        connection_settings(kManualProxy, "127.0.0.1:" + std::to_string(proxy.port()), "", ""));
    const HttpsReply reply = get();
    EXPECT_EQ(reply.error, HttpsError::Tls) << reply.error_text;
    EXPECT_TRUE(reply.body.empty());
    EXPECT_EQ(proxy.targets(), std::vector<std::string>{target()});
  }
}

TEST_F(SystemProxy, EnvironmentComesFirst) {
  TunnelingProxy system(port("good"));
  TunnelingProxy environment(port("good"));
  set_settings(
      connection_settings(kManualProxy, "127.0.0.1:" + std::to_string(system.port()), "", ""));
  _putenv_s("https_proxy", ("http://127.0.0.1:" + std::to_string(environment.port())).c_str());
  const HttpsReply reply = get();
  _putenv_s("https_proxy", "");
  EXPECT_EQ(reply.error, HttpsError::None) << reply.error_text;
  EXPECT_TRUE(system.targets().empty());
  EXPECT_EQ(environment.targets(), std::vector<std::string>{target()});
}

TEST_F(SystemProxy, MachineItselfIsReachedDirectly) {
  // A proxy that refuses everything: a request to 127.0.0.1 must not meet it.
  const LocalServer refusing([](SOCKET client) {
    read_head(client);
    send_all(client, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
  });
  set_settings(
      connection_settings(kManualProxy, "127.0.0.1:" + std::to_string(refusing.port()), "", ""));
  // The good server's certificate is for call5.localhost, not 127.0.0.1:
  // reaching it at all (a TLS failure, not a refused tunnel) is the point.
  const HttpsReply reply = https_get("https://127.0.0.1:" + ports_.at("good") + "/ok.txt",
                                     {.timeout = 10s, .test_ca_file = directory_ + "ca.pem"});
  EXPECT_EQ(reply.error, HttpsError::Tls) << reply.error_text;
}

}  // namespace
}  // namespace tovrel::net
