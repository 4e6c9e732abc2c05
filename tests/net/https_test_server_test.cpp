// The test server and its feed documents are what the app's tests stand on;
// these tests pin the parts those tests rely on.
#include "support/https_test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "net/https_client.h"

namespace tovrel::testing {
namespace {

using Strings = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

TEST(HttpsTestServer, LogsHostsInOrderOfArrival) {
  HttpsTestServer server;
  net::HttpsOptions options;
  options.test_ca_file = server.ca_file();
  options.timeout = std::chrono::milliseconds(1000);
  server.set_reply("call5.localhost", {.mode = ReplyMode::TlsFailure});
  server.set_reply("call4.localhost", {.mode = ReplyMode::Silence});
  server.set_reply("call2.localhost", {.body = "{}"});
  // call3 is never set, so it closes without answering.
  for (const char* host :
       {"call5.localhost", "call4.localhost", "call3.localhost", "call2.localhost"}) {
    net::https_get(server.url(host, "/ajax.json"), options);
  }
  EXPECT_EQ(server.request_log(),
            (Strings{"call5.localhost", "call4.localhost", "call3.localhost", "call2.localhost"}));
  EXPECT_EQ(server.request_count("call4.localhost"), 1);
  EXPECT_EQ(server.request_count("call1.localhost"), 0);
  server.clear_log();
  EXPECT_TRUE(server.request_log().empty());
}

TEST(HttpsTestServer, StopsPromptlyWithConnectionsOpen) {
  const auto start = Clock::now();
  {
    HttpsTestServer server;
    server.set_reply("silent.localhost", {.mode = ReplyMode::Silence});
    server.set_reply("endless.localhost", {.mode = ReplyMode::EndlessBody});
    net::HttpsOptions options;
    options.test_ca_file = server.ca_file();
    options.timeout = std::chrono::milliseconds(300);
    options.max_body_bytes = 100000;
    net::https_get(server.url("silent.localhost"), options);
    net::https_get(server.url("endless.localhost"), options);
  }
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 3.0);
}

TEST(HttpsTestServer, UrlAndDomainNameThePort) {
  HttpsTestServer server;
  const std::string port = std::to_string(server.port());
  EXPECT_GT(server.port(), 0);
  EXPECT_EQ(server.domain(), "localhost:" + port);
  EXPECT_EQ(server.url("call1.localhost", "/ajax.json"),
            "https://call1.localhost:" + port + "/ajax.json");
  EXPECT_EQ(server.url("status.localhost"), "https://status.localhost:" + port + "/");
}

TEST(FeedDocument, GoodDocumentIsShapedLikeThePublicFeed) {
  const std::string text = good_feed_document();
  EXPECT_GE(text.size(), 150'000u);
  EXPECT_LE(text.size(), 180'000u);
  const auto document = nlohmann::json::parse(text, nullptr, false);
  ASSERT_FALSE(document.is_discarded());
  const auto& current = document.at("current");
  ASSERT_TRUE(current.is_object());
  EXPECT_GE(current.size(), 500u);

  struct Quote {
    const char* key;
    const char* p;
  };
  constexpr Quote kQuotes[] = {
      {"retail_sekee", "1,100,000,000"}, {"retail_sekeb", "1,050,000,000"},
      {"retail_nim", "600,000,000"},     {"retail_rob", "350,000,000"},
      {"retail_gerami", "180,000,000"},  {"tgju_gold_irg18", "112700000"},
      {"price_dollar_rl", "1,000,000"},  {"ons", "2,650.45"},
  };
  for (const Quote& quote : kQuotes) {
    SCOPED_TRACE(quote.key);
    ASSERT_TRUE(current.contains(quote.key));
    EXPECT_EQ(current[quote.key]["p"], quote.p);
  }

  bool has_at = false, has_dash = false, has_persian = false;
  for (const auto& [key, instrument] : current.items()) {
    SCOPED_TRACE(key);
    has_at = has_at || key.find('@') != std::string::npos;
    has_dash = has_dash || key.find('-') != std::string::npos;
    has_persian = has_persian || key.find("\xD8") != std::string::npos;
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
  EXPECT_FALSE(current.contains("retail_sekee"));
}

}  // namespace
}  // namespace tovrel::testing
