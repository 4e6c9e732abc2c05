// Fuzzes the feed document reader twice per input: the bytes as a whole
// body, and the first eight lines as the "p" texts of an otherwise
// well-formed document, whose outcome the number readers predict.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/documents.h"
#include "core/numbers.h"
#include "fuzz_support.h"

namespace {

using tovrel::core::FeedFailure;
using tovrel::fuzz::check;

// Reading order of the eight entries: index 0 to 4 fill coin_prices, 5 gram18_price, 6
// dollar_price and 7 ounce_price, the same mapping check_templated uses to predict the reading.
constexpr std::array<std::string_view, 8> instrument_keys{
    "retail_sekee",  "retail_sekeb",    "retail_nim",      "retail_rob",
    "retail_gerami", "tgju_gold_irg18", "price_dollar_rl", "ons"};
// Written out as the oracle; a coin added to the catalogue must be added here.
static_assert(instrument_keys.size() == tovrel::core::coin_catalogue.size() + 3);

// Rules that hold for any body: a good reading has no description and the quick gram18 read of the
// same body finds the same price; a failure carries a single-line UTF-8 description.
void check_reading(const tovrel::core::FeedReading& reading, std::string_view body) {
  if (reading.failure == FeedFailure::None) {
    check(reading.description.empty(), "a good reading has no description");
    check(tovrel::core::read_gram18_price(body) == reading.prices.gram18_price,
          "the quick read agrees with the full read");
  } else {
    check(!reading.description.empty(), "a failure is described");
    check(reading.description.find_first_of("\r\n") == std::string::npos,
          "the description is one line");
    check(tovrel::fuzz::is_valid_utf8(reading.description), "the description is UTF-8");
  }
}

// Builds a feed from the first eight lines and checks the reading against
// the number readers, instrument by instrument in reading order.
void check_templated(const std::vector<std::string_view>& lines) {
  // The eight entries sit between an extra readable coin entry and an "ons-old" entry holding "x",
  // with "last" null; since the oracle expects success whenever the eight prices read, both extra
  // entries must be ignored.
  std::string body = R"({"current":{"سکه_تست":{"p":"1"},)";
  for (std::size_t i = 0; i < instrument_keys.size(); ++i) {
    body += '"';
    body += instrument_keys[i];
    // json_string escapes quotes, backslashes and control bytes but copies bytes from 0x80 up, so
    // invalid UTF-8 in a line reaches the reader unchanged.
    body += R"(":{"p":)" + tovrel::fuzz::json_string(lines[i]) + R"(,"dp":1.5,"t":"۱۲:۰۰"},)";
  }
  body += R"("ons-old":{"p":"x"}},"last":null})";

  const tovrel::core::FeedReading reading = tovrel::core::read_feed_document(body);
  check_reading(reading, body);
  // Invalid UTF-8 in any of the eight lines makes the whole document a Connection failure, checked
  // before any price, so it wins over a data failure.
  for (std::size_t i = 0; i < 8; ++i) {
    if (!tovrel::fuzz::is_valid_utf8(lines[i])) {
      check(reading.failure == FeedFailure::Connection, "invalid UTF-8 in a string is not JSON");
      return;
    }
  }
  tovrel::core::FeedPrices expected;
  for (std::size_t i = 0; i < 8; ++i) {
    bool is_read = false;
    // Only the ounce price is read as price text (a double); the other seven must be whole
    // numbers.
    if (i == 7) {
      const std::optional<double> ounce = tovrel::core::read_price_text(lines[i]);
      if (ounce) expected.ounce_price = *ounce;
      is_read = ounce.has_value();
    } else {
      const std::optional<std::int64_t> whole = tovrel::core::read_whole_number(lines[i]);
      if (whole)
        (i < 5    ? expected.coin_prices[i]
         : i == 5 ? expected.gram18_price
                  : expected.dollar_price) = *whole;
      is_read = whole.has_value();
    }
    // The first unreadable price in reading order ends the check: the reading must be a Data
    // failure whose description names that key.
    if (!is_read) {
      check(reading.failure == FeedFailure::Data, "an unreadable price is a data failure");
      check(reading.description.find(instrument_keys[i]) != std::string::npos,
            "the description names the first unreadable instrument");
      return;
    }
  }
  check(reading.failure == FeedFailure::None, "eight readable prices give a reading");
  check(reading.prices.coin_prices == expected.coin_prices, "coin prices as read");
  check(reading.prices.gram18_price == expected.gram18_price, "gram price as read");
  check(reading.prices.dollar_price == expected.dollar_price, "dollar price as read");
  // A NaN never equals itself, and x != x holds only for NaN, so the ounce prices also match when
  // both are NaN.
  const bool is_same_ounce = reading.prices.ounce_price == expected.ounce_price ||
                             (reading.prices.ounce_price != reading.prices.ounce_price &&
                              expected.ounce_price != expected.ounce_price);
  check(is_same_ounce, "ounce price as read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body = tovrel::fuzz::as_text(data, size);
  check_reading(tovrel::core::read_feed_document(body), body);

  // split_lines always returns at least one line; a body with seven '\n' gives exactly eight lines
  // and lines past the eighth are unused.
  const std::vector<std::string_view> lines = tovrel::fuzz::split_lines(body);
  if (lines.size() >= instrument_keys.size()) check_templated(lines);
  return 0;
}
