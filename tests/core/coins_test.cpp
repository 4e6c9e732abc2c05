/*
 * Checks that find_coin returns the address of the coin_catalogue entry whose display name matches
 * exactly, and nullptr for any other text.
 */
#include "core/coins.h"

#include <gtest/gtest.h>

namespace tovrel::core {
namespace {

TEST(FindCoin, FindsEachCatalogueEntryByDisplayName) {
  for (const Coin& coin : coin_catalogue) {
    SCOPED_TRACE(coin.feed_key);
    EXPECT_EQ(find_coin(coin.display_name), &coin);
  }
}

TEST(FindCoin, MatchesOnlyTheExactName) {
  EXPECT_EQ(find_coin("نیم سکه")->gold_weight_grams, 4.066);
  EXPECT_EQ(find_coin(""), nullptr);
  EXPECT_EQ(find_coin("retail_sekee"), nullptr);
  // A trailing space, a no-break space or a zero-width non-joiner in place of the space each make
  // a different name; nothing is normalised.
  EXPECT_EQ(find_coin("نیم سکه "), nullptr);
  EXPECT_EQ(find_coin("نیم\u00a0سکه"), nullptr);
  EXPECT_EQ(find_coin("نیم\u200cسکه"), nullptr);
}

}  // namespace
}  // namespace tovrel::core
