// The client's TLS floor is its own: TLS 1.2 or newer, keys and signatures
// of at least 112 bits of security, no renegotiation asked for by the
// server, even when OPENSSL_CONF names a configuration that allows less.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "net/https_client.h"
#include "support/https_test_server.h"

namespace tovrel::net {
namespace {

using testing::HttpsTestServer;
using testing::ServerTls;

// What a system or a user might put in OPENSSL_CONF to reach an old server:
// every floor of OpenSSL's own lowered.
constexpr const char* kWeakConfiguration = R"(openssl_conf = weak_init
[weak_init]
ssl_conf = weak_ssl
[weak_ssl]
system_default = weak_default
[weak_default]
MinProtocol = TLSv1
CipherString = DEFAULT:@SECLEVEL=0
Options = UnsafeLegacyRenegotiation
)";

struct Case {
  const char* name;
  ServerTls tls;
  bool is_accepted;
};
constexpr Case kCases[] = {
    {"a modern server", ServerTls::Modern, true},
    {"an RSA key of 1024 bits", ServerTls::Rsa1024, false},
    {"a certificate signed with SHA-1", ServerTls::Sha1Signature, false},
    {"TLS 1.1", ServerTls::Tls11, false},
    {"a renegotiation the server asks for", ServerTls::Renegotiates, false},
};

// Runs every case against a server of its kind; returns how many ended
// otherwise than they should, each described on standard error.
int run_cases() {
  int failures = 0;
  for (const Case& c : kCases) {
    HttpsTestServer server(0, c.tls);
    server.set_reply("call5.localhost", {.body = "{\"ok\":1}"});
    HttpsOptions options;
    options.test_ca_file = server.ca_file();
    options.timeout = std::chrono::milliseconds(5000);
    const HttpsReply reply = https_get(server.url("call5.localhost", "/ajax.json"), options);
    if (reply.ok() != c.is_accepted) {
      std::fprintf(stderr, "%s: %s (%s)\n", c.name, reply.ok() ? "accepted" : "refused",
                   reply.error_text.c_str());
      ++failures;
    }
  }
  return failures;
}

// OpenSSL reads its configuration once, when it starts; each run therefore
// starts this program afresh (the threadsafe style), with OPENSSL_CONF set
// or unset beforehand.
TEST(TlsFloor, HoldsWhateverOpensslConfSays) {
  const std::filesystem::path weak = std::filesystem::path(::testing::TempDir()) /
                                     ("tovrel-weak-openssl-" + std::to_string(::getpid()) + ".cnf");
  std::ofstream(weak) << kWeakConfiguration;
  const char* inherited = std::getenv("OPENSSL_CONF");
  const std::string saved = inherited != nullptr ? inherited : "";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool is_weakened : {false, true}) {
    SCOPED_TRACE(is_weakened ? "weakening OPENSSL_CONF" : "no OPENSSL_CONF");
    if (is_weakened) {
      ::setenv("OPENSSL_CONF", weak.c_str(), 1);
    } else {
      ::unsetenv("OPENSSL_CONF");
    }
    EXPECT_EXIT(
        {
          const int failures = run_cases();
          std::fflush(nullptr);
          std::_Exit(failures);
        },
        ::testing::ExitedWithCode(0), "^$");
  }
  if (inherited != nullptr) {
    ::setenv("OPENSSL_CONF", saved.c_str(), 1);
  } else {
    ::unsetenv("OPENSSL_CONF");
  }
  std::filesystem::remove(weak);
}

}  // namespace
}  // namespace tovrel::net
