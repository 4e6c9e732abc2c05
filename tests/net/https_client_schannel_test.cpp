// The HTTPS client as built for Windows (Schannel) against the HTTPS servers
// that tls_servers.sh runs on 127.0.0.1: with the test CA file, only a chain
// to that CA for the asked name, still valid, connects; every other
// certificate fails as a TLS failure, never as a reply.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "net/https_client.h"

namespace tovrel::net {
namespace {

using namespace std::chrono_literals;

// The servers' directory (a Windows path) and their ports by name.
struct Servers {
  std::string directory;
  std::map<std::string, int> ports;
};

Servers read_servers() {
  Servers servers;
  const char* list = std::getenv("TOVREL_TLS_SERVERS");
  if (list == nullptr) return servers;
  const std::string file = list;
  servers.directory = file.substr(0, file.find_last_of("/\\") + 1);
  std::ifstream in(file);
  std::string name;
  int port = 0;
  while (in >> name >> port) servers.ports[name] = port;
  return servers;
}

bool is_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class SchannelCertificates : public ::testing::Test {
 protected:
  void SetUp() override {
    servers_ = read_servers();
    if (servers_.ports.size() != 4) GTEST_FAIL() << "TOVREL_TLS_SERVERS names no servers";
  }
  std::string url(const std::string& server) const {
    return "https://call5.localhost:" + std::to_string(servers_.ports.at(server)) + "/ok.txt";
  }
  Servers servers_;
};

struct CertificateCase {
  const char* server;
  const char* ca_file;
  HttpsError error;
};

constexpr CertificateCase certificate_cases[] = {
    {"good", "ca.pem", HttpsError::None},
    {"wrong", "ca.pem", HttpsError::Tls},       // valid chain, another host's name
    {"expired", "ca.pem", HttpsError::Tls},     // right name and chain, past its end
    {"unknown", "ca.pem", HttpsError::Tls},     // right name, signed by an unrelated CA
    {"good", "other-ca.pem", HttpsError::Tls},  // the same, seen from the other side
};

TEST_F(SchannelCertificates, OnlyAValidChainForTheNameConnects) {
  for (const auto& test_case : certificate_cases) {
    SCOPED_TRACE(std::string(test_case.server) + " with " + test_case.ca_file);
    const HttpsReply reply =
        https_get(url(test_case.server),
                  {.timeout = 10s, .test_ca_file = servers_.directory + test_case.ca_file});
    EXPECT_EQ(reply.error, test_case.error) << reply.error_text;
    if (test_case.error == HttpsError::None) {
      EXPECT_EQ(reply.status, 200);
      EXPECT_EQ(reply.body, "ok\n");
    } else {
      EXPECT_EQ(reply.status, 0);
      EXPECT_TRUE(reply.body.empty());
    }
  }
}

TEST_F(SchannelCertificates, SystemStoreDoesNotKnowTheTestCa) {
  if (is_wine()) GTEST_SKIP() << "Wine's Schannel accepts any certificate without a CA file";
  const HttpsReply reply = https_get(url("good"), {.timeout = 10s});
  EXPECT_EQ(reply.error, HttpsError::Tls) << reply.error_text;
}

}  // namespace
}  // namespace tovrel::net
