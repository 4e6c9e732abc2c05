/*
 * Checks calculate_bubble, which takes the gold ounce price, dollar price, coin price and coin
 * name as text and returns a BubbleOutcome with a failure class, a description, the result text
 * and the unrounded figures. The tests run the shared worked examples, pin the figures and verdict
 * thresholds, and check the failure classes: unreadable numbers give NotANumber before the coin
 * name is looked up, and a zero real price or an unknown coin gives CalculationError.
 */
#include "core/bubble.h"

#include <gtest/gtest.h>

#include "support/worked_examples.h"

namespace tovrel::core {
namespace {

using tovrel::testing::emami;
using tovrel::testing::worked_examples;
using tovrel::testing::WorkedExample;

TEST(CalculateBubble, WorkedExamples) {
  for (const WorkedExample& c : worked_examples) {
    SCOPED_TRACE(c.coin);
    const BubbleOutcome outcome = calculate_bubble({c.gold_ounce, c.dollar, c.coin, c.coin_name});
    // A worked example with no result text is one whose inputs cannot be read as numbers.
    if (c.result_text == nullptr) {
      EXPECT_EQ(outcome.failure, BubbleFailure::NotANumber);
      continue;
    }
    ASSERT_EQ(outcome.failure, BubbleFailure::None) << outcome.description;
    EXPECT_EQ(outcome.result_text, c.result_text);
  }
}

TEST(CalculateBubble, FiguresAreTheUnroundedSteps) {
  const BubbleOutcome outcome = calculate_bubble({"4,000", "110,000", "110,000,000", emami});
  // The bubble is the coin price less the real price, 110,000,000 − 103,551,803.414 =
  // 6,448,196.586, and the percentage is that over the real price, about 6.227.
  EXPECT_NEAR(outcome.figures.real_coin_price, 103551803.414, 1e-3);
  EXPECT_NEAR(outcome.figures.bubble_value, 6448196.586, 1e-3);
  EXPECT_NEAR(outcome.figures.bubble_percentage, 6.227, 1e-3);
  EXPECT_EQ(outcome.figures.status_emoji, "🟡");
  EXPECT_EQ(outcome.figures.status_text, "حباب متعادل");

  // The threshold case depends on dividing before multiplying.
  const BubbleOutcome above_seven = calculate_bubble({"0", "0", "5350", emami});
  // With both prices zero the real price is 5,000, so 5350 gives 350/5000, whose double lies
  // slightly above 0.07, and times 100 lands just above 7.0; 35000/5000 would give exactly 7.
  EXPECT_GT(above_seven.figures.bubble_percentage, 7.0);
}

// The verdict's boundaries: each threshold itself belongs to the row below.
TEST(CalculateBubble, VerdictThresholdsAreStrict) {
  struct Case {
    const char* coin;
    const char* emoji;
  };
  // Real price 5,000: a coin price of 5000 * (1 + p/100) gives about p percent.
  constexpr Case cases[] = {
      {"5349", "🟡"},                                                                // 6.98 %
      {"5001", "🟡"},     {"4999", "🟢"}, {"4751", "🟢"}, {"4750", "🟢🟢"},  // exactly -5
      {"-1e9", "🟢🟢"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coin);
    // 6.98 % and 0.02 % give yellow, -0.02 % and -4.98 % one green, and exactly -5 % or anything
    // lower two greens.
    EXPECT_EQ(calculate_bubble({"0", "0", c.coin, emami}).figures.status_emoji, c.emoji);
  }
}

TEST(CalculateBubble, ZeroRealPriceIsDivisionByZero) {
  // 4.066 g * 0.9 / 31.1035 ounces at this price is exactly -5000.
  const BubbleOutcome outcome = calculate_bubble({"-42498.0871181068", "1", "123", "نیم سکه"});
  // The gold part cancels the 5,000 the real price has at zero prices, so the percentage's
  // division by the real price fails with this description and no result text.
  EXPECT_EQ(outcome.failure, BubbleFailure::CalculationError);
  EXPECT_EQ(outcome.description, "float division by zero");
  EXPECT_TRUE(outcome.result_text.empty());
}

TEST(CalculateBubble, FirstUnreadableFieldStopsTheRun) {
  struct Case {
    const char* gold_ounce;
    const char* dollar;
    const char* coin;
  };
  // The last coin uses the Arabic thousands separator, which is not read the way the comma is.
  constexpr Case cases[] = {
      {"abc", "1", "1"}, {"1", " ", "1"}, {"1", "1", ""}, {"", "", ""}, {"1", "1", "12٬500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gold_ounce << "|" << c.dollar << "|" << c.coin);
    // Even an unknown coin name is not looked at before the numbers are read.
    const BubbleOutcome outcome = calculate_bubble({c.gold_ounce, c.dollar, c.coin, "unknown"});
    EXPECT_EQ(outcome.failure, BubbleFailure::NotANumber);
    EXPECT_TRUE(outcome.result_text.empty());
  }
}

TEST(CalculateBubble, UnknownCoinIsACalculationError) {
  const BubbleOutcome outcome = calculate_bubble({"1", "1", "1", "سکه"});
  EXPECT_EQ(outcome.failure, BubbleFailure::CalculationError);
  // The description names the coin that was not found.
  EXPECT_NE(outcome.description.find("سکه"), std::string::npos);
}

}  // namespace
}  // namespace tovrel::core
