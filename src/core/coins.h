// The five coin types the program knows: display name, feed key and gold
// weight. The display name is the key everywhere else.
#pragma once

#include <array>
#include <string_view>

namespace tovrel::core {

struct Coin {
  std::string_view display_name;
  std::string_view feed_key;
  double gold_weight_grams;
};

inline constexpr std::array<Coin, 5> coin_catalogue{{
    {"سکه امامی", "retail_sekee", 8.133},
    {"سکه بهار آزادی", "retail_sekeb", 8.133},
    {"نیم سکه", "retail_nim", 4.066},
    {"ربع سکه", "retail_rob", 2.033},
    {"سکه گرمی", "retail_gerami", 1.016},
}};

// Returns the coin with this display name; nullptr when there is none.
const Coin* find_coin(std::string_view display_name);

}  // namespace tovrel::core
