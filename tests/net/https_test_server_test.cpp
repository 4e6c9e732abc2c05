// The test server and its feed documents are what the app's tests stand on;
// these tests pin the parts those tests rely on.
#include "support/https_test_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ecdsa.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "net/https_client.h"

namespace tovrel::testing {
namespace {

using Strings = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// Every reply mode still puts its host in the log, in call order: a TLS failure, silence, no reply
// set, and a body.
TEST(HttpsTestServer, LogsHostsInOrderOfArrival) {
  HttpsTestServer server;
  net::HttpsOptions options;
  options.test_ca_file = server.ca_file();
  // The one-second time-out bounds the silent host's request, so the loop ends quickly.
  options.timeout = std::chrono::milliseconds(1000);
  server.set_reply("call5.localhost", {.mode = ReplyMode::TlsFailure});
  server.set_reply("call4.localhost", {.mode = ReplyMode::Silence});
  server.set_reply("call2.localhost", {.body = "{}"});
  // call3 is never set, so it closes without answering.
  for (const char* host :
       {"call5.localhost", "call4.localhost", "call3.localhost", "call2.localhost"}) {
    // The replies are not checked; only what the server recorded matters here.
    net::https_get(server.url(host, "/ajax.json"), options);
  }
  EXPECT_EQ(server.request_log(),
            (Strings{"call5.localhost", "call4.localhost", "call3.localhost", "call2.localhost"}));
  EXPECT_EQ(server.request_count("call4.localhost"), 1);
  // A host that was never requested counts 0.
  EXPECT_EQ(server.request_count("call1.localhost"), 0);
  server.clear_log();
  EXPECT_TRUE(server.request_log().empty());
}

TEST(HttpsTestServer, StopsPromptlyWithConnectionsOpen) {
  // The clock starts before the server is built, so the time spent in its destructor counts toward
  // the limit.
  const auto start = Clock::now();
  {
    HttpsTestServer server;
    server.set_reply("silent.localhost", {.mode = ReplyMode::Silence});
    server.set_reply("endless.localhost", {.mode = ReplyMode::EndlessBody});
    net::HttpsOptions options;
    options.test_ca_file = server.ca_file();
    options.timeout = std::chrono::milliseconds(300);
    // The cap bounds how much of the endless body the client takes within the time-out.
    options.max_body_bytes = 100000;
    net::https_get(server.url("silent.localhost"), options);
    net::https_get(server.url("endless.localhost"), options);
  }
  // The block's closing brace destroys the server while both connections may still be open. Three
  // seconds bounds construction, both 300 ms requests and shutdown together.
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 3.0);
}

using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

// The byte counts of the ECDSA values r and s in `cert`'s signature.
std::pair<int, int> signature_value_sizes(const X509* cert) {
  const ASN1_BIT_STRING* signature = nullptr;
  // The signature comes back as the DER bytes of an ECDSA-Sig-Value, which d2i_ECDSA_SIG splits
  // into r and s.
  X509_get0_signature(&signature, nullptr, cert);
  const unsigned char* data = signature->data;
  const std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> values(
      d2i_ECDSA_SIG(nullptr, &data, signature->length), ECDSA_SIG_free);
  // If the bytes don't parse, the result is {0, 0}, which fails the 32/32 check.
  if (values == nullptr) return {0, 0};
  // BN_num_bytes drops leading zero bytes. A 32-byte r whose top byte is 0x00 reports 31, which is
  // the short value the test looks for.
  return {BN_num_bytes(ECDSA_SIG_get0_r(values.get())),
          BN_num_bytes(ECDSA_SIG_get0_s(values.get()))};
}

CertPtr ca_certificate_of(const HttpsTestServer& server) {
  const std::unique_ptr<FILE, decltype(&std::fclose)> file(
      std::fopen(server.ca_file().c_str(), "r"), std::fclose);
  // A missing file or unreadable PEM gives null, which the test's ASSERT_NE catches.
  return {file ? PEM_read_X509(file.get(), nullptr, nullptr, nullptr) : nullptr, X509_free};
}

// The certificate the server shows to a client that names localhost.
CertPtr leaf_certificate_of(const HttpsTestServer& server) {
  CertPtr cert(nullptr, X509_free);
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(server.port()));
  // The context sets no verification, so the handshake completes without the server's CA file.
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  SSL* ssl = context != nullptr ? SSL_new(context) : nullptr;
  if (fd >= 0 && ssl != nullptr &&
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    SSL_set_fd(ssl, fd);
    // What SSL_set_tlsext_host_name expands to, minus its C cast.
    char host[] = "localhost";
    SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, host);
    // SSL_get1_peer_certificate returns its own reference, which CertPtr frees. Any failed step
    // leaves cert null.
    if (SSL_connect(ssl) == 1) cert.reset(SSL_get1_peer_certificate(ssl));
  }
  // SSL_free and SSL_CTX_free accept null, so these run whether or not setup succeeded.
  SSL_free(ssl);
  SSL_CTX_free(context);
  if (fd >= 0) ::close(fd);
  return cert;
}

// Wine's chain check finds an ECDSA signature with a value shorter than the
// curve's 32 bytes (about one in 128) not valid, so under Wine a test whose
// server drew one failed every read. With a server that signed only
// once, these 300 signatures would show one in about nine runs of ten.
TEST(HttpsTestServer, CertificateSignaturesHaveFullWidthValues) {
  // Each round builds a fresh server and checks two signatures, the CA's and the leaf's, for 300
  // in all.
  for (int round = 0; round < 150; ++round) {
    HttpsTestServer server;
    const CertPtr ca = ca_certificate_of(server);
    const CertPtr leaf = leaf_certificate_of(server);
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(leaf, nullptr);
    // The first short value stops the test, and the message names the certificate and the round.
    ASSERT_EQ(signature_value_sizes(ca.get()), std::make_pair(32, 32)) << "CA, round " << round;
    ASSERT_EQ(signature_value_sizes(leaf.get()), std::make_pair(32, 32)) << "leaf, round " << round;
  }
}

TEST(HttpsTestServer, UrlAndDomainNameThePort) {
  HttpsTestServer server;
  const std::string port = std::to_string(server.port());
  EXPECT_GT(server.port(), 0);
  EXPECT_EQ(server.domain(), "localhost:" + port);
  EXPECT_EQ(server.url("call1.localhost", "/ajax.json"),
            "https://call1.localhost:" + port + "/ajax.json");
  // With no path given, the URL ends in "/".
  EXPECT_EQ(server.url("status.localhost"), "https://status.localhost:" + port + "/");
}

TEST(FeedDocument, GoodDocumentIsShapedLikeThePublicFeed) {
  const std::string text = good_feed_document();
  EXPECT_GE(text.size(), 150'000u);
  EXPECT_LE(text.size(), 180'000u);
  // With no callback and exceptions off, malformed text gives a discarded value instead of
  // throwing.
  const auto document = nlohmann::json::parse(text, nullptr, false);
  ASSERT_FALSE(document.is_discarded());
  const auto& current = document.at("current");
  ASSERT_TRUE(current.is_object());
  EXPECT_GE(current.size(), 500u);

  struct Quote {
    const char* key;
    const char* p;
  };
  // The expected text includes its thousands separators. One price has none and one has a decimal
  // point, so the exact strings are fixed.
  constexpr Quote kQuotes[] = {
      {"retail_sekee", "1,100,000,000"}, {"retail_sekeb", "1,050,000,000"},
      {"retail_nim", "600,000,000"},     {"retail_rob", "350,000,000"},
      {"retail_gerami", "180,000,000"},  {"tgju_gold_irg18", "112700000"},
      {"price_dollar_rl", "1,000,000"},  {"ons", "2,650.45"},
  };
  for (const Quote& quote : kQuotes) {
    SCOPED_TRACE(quote.key);
    // Indexing a const json with a key it lacks is not allowed, so presence is asserted before the
    // lookup below.
    ASSERT_TRUE(current.contains(quote.key));
    EXPECT_EQ(current[quote.key]["p"], quote.p);
  }

  bool has_at = false, has_dash = false, has_persian = false;
  for (const auto& [key, instrument] : current.items()) {
    SCOPED_TRACE(key);
    has_at = has_at || key.find('@') != std::string::npos;
    has_dash = has_dash || key.find('-') != std::string::npos;
    // 0xD8 is a UTF-8 lead byte for many Arabic-script letters, so finding it means some key uses
    // that script.
    has_persian = has_persian || key.find("\xD8") != std::string::npos;
    // Every instrument must have all nine string members plus a numeric "dp".
    for (const char* member : {"p", "h", "l", "d", "dt", "t", "t_en", "t-g", "ts"}) {
      ASSERT_TRUE(instrument.contains(member) && instrument[member].is_string()) << member;
    }
    ASSERT_TRUE(instrument.contains("dp") && instrument["dp"].is_number());
  }
  EXPECT_TRUE(has_at && has_dash && has_persian);
}

TEST(FeedDocument, TakesPriceValuesAsJsonText) {
  const auto document = nlohmann::json::parse(
      feed_document({{"ons", "2650.45"}, {"retail_rob", "\"1,234.0\""}, {"retail_nim", "null"}}),
      nullptr, false);
  ASSERT_FALSE(document.is_discarded());
  const auto& current = document.at("current");
  EXPECT_TRUE(current["ons"]["p"].is_number());
  EXPECT_EQ(current["retail_rob"]["p"], "1,234.0");
  EXPECT_TRUE(current["retail_nim"]["p"].is_null());
  // Only the listed instruments appear in the document.
  EXPECT_FALSE(current.contains("retail_sekee"));
}

}  // namespace
}  // namespace tovrel::testing
