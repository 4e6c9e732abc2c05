// What the test server is the same in process and on the host: its
// addresses, the common set of replies, and the feed documents.
#include <iterator>
#include <string>

#include "support/https_test_server.h"

namespace tovrel::testing {

// The bound port, e.g. 44321, gives "localhost:44321".
std::string HttpsTestServer::domain() const { return "localhost:" + std::to_string(port()); }

std::string HttpsTestServer::url(const std::string& host, const std::string& path) const {
  // A slash goes in only when `path` is empty or lacks one: "feed" and "/feed" both end in
  // ":PORT/feed", an empty path in ":PORT/".
  const std::string slash = path.empty() || path.front() != '/' ? "/" : "";
  return "https://" + host + ":" + std::to_string(port()) + slash + path;
}

void HttpsTestServer::serve_feed_and_status(const std::string& feed_body,
                                            const std::string& status_body) {
  Reply feed;
  feed.body = feed_body;
  for (int mirror = 1; mirror <= 5; ++mirror) {
    set_reply("call" + std::to_string(mirror) + ".localhost", feed);
  }
  Reply status;
  status.body = status_body;
  set_reply("status.localhost", status);
}

namespace {

// Key stems of the unrelated instruments, in the shapes the public feed
// uses: underscores, dashes, "@" and Persian text.
constexpr const char* kFillerStems[] = {
    "price_",       "crypto-", "gc@",     "mesghal_",      "sana_buy_", "sana_sell_", "diff_",
    "bourse-",      "سکه_",    "nim_",    "retail_sekee-", "ons@",      "silver_",    "oil-brent_",
    "طلای_آب_شده_", "rob@",    "gerami-", "price_dollar_", "harat_",    "ab-",
};

// Replaces each ASCII digit with the glyph at the same index of `digits` and copies every other
// byte, so multibyte UTF-8 passes through intact.
std::string persian_digits(const std::string& text) {
  static const char* const digits[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
  std::string out;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      out += digits[c - '0'];
    } else {
      out += c;
    }
  }
  return out;
}

// Inserts commas every three digits from the right: 1234567 has 7 digits, so commas go in at 4 and
// then 1, giving "1,234,567"; values below 1000 are unchanged.
std::string grouped(long long value) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

std::string two_digits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

// Every field is derived from `index`, so instruments differ and each run gives the same text.
// e.g. index 3: base 24757, change 111, "h" "24,868", "l" "24,702", "d" "111", "dp" -1.11, "dt"
// "low", clock 03:21:39.
std::string instrument(int index, const std::string& p_json) {
  const long long base = 1000LL + static_cast<long long>(index) * 7919LL % 100000000LL;
  const std::string clock =
      two_digits(index % 24) + ":" + two_digits(index * 7 % 60) + ":" + two_digits(index * 13 % 60);
  const int change = index * 37 % 500;
  const char* direction = index % 3 == 0 ? "low" : (index % 3 == 1 ? "high" : "");
  std::string dp = std::to_string(change / 100) + "." + two_digits(change % 100);
  // Because the sign below tests for "0", whole-number dp values never get a minus, even when
  // index % 3 is 0, e.g. index 21.
  if (index % 7 == 0) dp = "0";  // some are whole JSON numbers
  return "{\"p\":" + p_json + ",\"h\":\"" + grouped(base + change) + "\",\"l\":\"" +
         grouped(base - change / 2) + "\",\"d\":\"" + grouped(change) +
         "\",\"dp\":" + (index % 3 == 0 && dp != "0" ? "-" : "") + dp + ",\"dt\":\"" + direction +
         "\",\"t\":\"" + persian_digits(clock) + "\",\"t_en\":\"" + clock + "\",\"t-g\":\"" +
         clock + "\",\"ts\":\"2026-0" + std::to_string(1 + index % 9) + "-1" +
         std::to_string(index % 10) + " " + clock + "\"}";
}

std::string json_string(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string feed_document(const std::map<std::string, std::string>& p_json_values) {
  constexpr int kFillers = 930;
  // Spreads the wanted instruments evenly among the fillers, in key order. With the eight good
  // quotes the spacing is 930/9 = 103, so they land before fillers 103, 206, ... 824 and the loop
  // after adds none.
  const int spacing = kFillers / static_cast<int>(p_json_values.size() + 1);
  auto next_wanted = p_json_values.begin();
  std::string current;
  int index = 0;
  for (int filler = 0; filler < kFillers; ++filler) {
    // filler > 0 keeps a wanted instrument from opening the object; an empty map gives spacing
    // 930, so nothing is placed.
    if (next_wanted != p_json_values.end() && filler > 0 && filler % spacing == 0) {
      current +=
          json_string(next_wanted->first) + ":" + instrument(index++, next_wanted->second) + ",";
      ++next_wanted;
    }
    const std::string stem =
        kFillerStems[static_cast<std::size_t>(filler) % std::size(kFillerStems)];
    const std::string key = stem + std::to_string(filler);
    const long long value = 1000LL + static_cast<long long>(filler) * 104729LL;
    // Every fifth filler's p is ungrouped: filler 0 gives "1000", filler 1 gives "105,729".
    const std::string p = filler % 5 == 0 ? std::to_string(value) : grouped(value);
    current += json_string(key) + ":" + instrument(index++, json_string(p)) + ",";
  }
  for (; next_wanted != p_json_values.end(); ++next_wanted) {
    current +=
        json_string(next_wanted->first) + ":" + instrument(index++, next_wanted->second) + ",";
  }
  // The 930 fillers keep `current` non-empty, so there is always a trailing comma to drop.
  current.pop_back();  // the last comma

  return "{\"last\":[{\"name\":\"retail_sekee\",\"p\":\"0\"}],"
         "\"tolerance_high\":[],\"tolerance_low\":{},"
         "\"current\":{" +
         current +
         "},"
         "\"time\":\"" +
         persian_digits("14:32:10") + "\"}";
}

std::map<std::string, std::string> good_quotes() {
  return {{"retail_sekee", "\"1,100,000,000\""}, {"retail_sekeb", "\"1,050,000,000\""},
          {"retail_nim", "\"600,000,000\""},     {"retail_rob", "\"350,000,000\""},
          {"retail_gerami", "\"180,000,000\""},  {"tgju_gold_irg18", "\"112700000\""},
          {"price_dollar_rl", "\"1,000,000\""},  {"ons", "\"2,650.45\""}};
}

std::string good_feed_document() { return feed_document(good_quotes()); }

std::string feed_with(const std::map<std::string, std::string>& changes) {
  auto quotes = good_quotes();
  // operator[] replaces a quote or inserts a new key, which then takes its sorted place among the
  // wanted instruments.
  for (const auto& [key, value] : changes) quotes[key] = value;
  return feed_document(quotes);
}

}  // namespace tovrel::testing
