// Reading the two JSON documents the program fetches: the price feed and the
// status document. JSON stays inside this file's implementation; callers get
// plain structs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/coins.h"
#include "core/texts.h"

namespace tovrel::core {

// The quotes of one feed document: one for each coin of the catalogue, and
// three more.
struct FeedPrices {
  std::array<std::int64_t, coin_catalogue.size()> coin_prices{};  // in catalogue order
  std::int64_t gram18_price = 0;                                  // tgju_gold_irg18
  std::int64_t dollar_price = 0;                                  // price_dollar_rl
  double ounce_price = 0;                                         // ons
};

enum class FeedFailure { None, Connection, Data };

struct FeedReading {
  FeedFailure failure = FeedFailure::None;
  std::string description;  // one line, for a data failure
  FeedPrices prices;
};

// Returns all the quotes of a feed body; a body that is not JSON is a
// connection failure, every other fault a data failure naming what is wrong.
FeedReading read_feed_document(std::string_view body);

// Returns the 18-carat gram price of a feed body (the quick read of the
// appearance switch); empty on any fault.
std::optional<std::int64_t> read_gram18_price(std::string_view body);

// Returns the footer notice for a status body: the update notice when its
// "version" is greater than `own_version`, else its string "message" without
// bidi controls when that leaves text, else empty. Any fault (not strict
// UTF-8, not a JSON object, no readable "version") gives empty.
std::string read_status_notice(std::string_view body, std::string_view own_version);

}  // namespace tovrel::core
