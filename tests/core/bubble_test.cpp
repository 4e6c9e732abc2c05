#include "core/bubble.h"

#include <gtest/gtest.h>

namespace tovrel::core {
namespace {

constexpr const char* emami = "سکه امامی";

struct WorkedExample {
  const char* gold_ounce;
  const char* dollar;
  const char* coin;
  const char* coin_name;
  const char* result_text;
};

// Worked by hand from the coin's gold: 8.133 g at 0.9 fineness is
// 0.235331... troy ounces; at 4,000 USD and 110,000 per dollar plus 5,000
// that is 103,551,803.41.
constexpr WorkedExample worked_examples[] = {
    {"4,000", "110,000", "110,000,000", emami,
     "🟡 حباب متعادل\n"
     "📌 قیمت واقعی: 103,551,803 تومان\n"
     "💰 حباب قیمتی: 6,448,197 تومان\n"
     "📊 درصد حباب: +6.23%"},
    {"4000", "110000", "100,000,000", emami,
     "🟢 قیمت مناسب\n"
     "📌 قیمت واقعی: 103,551,803 تومان\n"
     "💰 حباب قیمتی: -3,551,803 تومان\n"
     "📊 درصد حباب: -3.43%"},
    // With no gold worth the real price is the fixed 5,000; 350/5000*100
    // computes as 7.000000000000001, which is above 7 though it prints +7.00.
    {"0", "0", "5350", "ربع سکه",
     "🔴 حباب بالا - پیشنهاد فروش\n"
     "📌 قیمت واقعی: 5,000 تومان\n"
     "💰 حباب قیمتی: 350 تومان\n"
     "📊 درصد حباب: +7.00%"},
    {"0", "0", "5000", "سکه گرمی",
     "🟢 قیمت مناسب\n"
     "📌 قیمت واقعی: 5,000 تومان\n"
     "💰 حباب قیمتی: 0 تومان\n"
     "📊 درصد حباب: +0.00%"},
    {"0", "0", "4750", emami,
     "🟢🟢 فرصت خرید عالی\n"
     "📌 قیمت واقعی: 5,000 تومان\n"
     "💰 حباب قیمتی: -250 تومان\n"
     "📊 درصد حباب: -5.00%"},
    {"0", "0", "4999.9", "سکه بهار آزادی",
     "🟢 قیمت مناسب\n"
     "📌 قیمت واقعی: 5,000 تومان\n"
     "💰 حباب قیمتی: -0 تومان\n"
     "📊 درصد حباب: -0.00%"},
    {"inf", "110,000", "110,000,000", emami,
     "🟢🟢 فرصت خرید عالی\n"
     "📌 قیمت واقعی: inf تومان\n"
     "💰 حباب قیمتی: -inf تومان\n"
     "📊 درصد حباب: +nan%"},
    {"۴۰۰۰", "۱۱۰٬۰۰۰", "1", emami, nullptr},  // Arabic thousands separator: not a number
};

TEST(CalculateBubble, WorkedExamples) {
  for (const WorkedExample& c : worked_examples) {
    SCOPED_TRACE(c.coin);
    const BubbleOutcome outcome = calculate_bubble({c.gold_ounce, c.dollar, c.coin, c.coin_name});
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
  EXPECT_NEAR(outcome.figures.real_coin_price, 103551803.414, 1e-3);
  EXPECT_NEAR(outcome.figures.bubble_value, 6448196.586, 1e-3);
  EXPECT_NEAR(outcome.figures.bubble_percentage, 6.227, 1e-3);
  EXPECT_EQ(outcome.figures.status_emoji, "🟡");
  EXPECT_EQ(outcome.figures.status_text, "حباب متعادل");

  // The threshold case depends on dividing before multiplying.
  const BubbleOutcome above_seven = calculate_bubble({"0", "0", "5350", emami});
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
    EXPECT_EQ(calculate_bubble({"0", "0", c.coin, emami}).figures.status_emoji, c.emoji);
  }
}

TEST(CalculateBubble, ZeroRealPriceIsDivisionByZero) {
  // 4.066 g * 0.9 / 31.1035 ounces at this price is exactly -5000.
  const BubbleOutcome outcome = calculate_bubble({"-42498.0871181068", "1", "123", "نیم سکه"});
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
  constexpr Case cases[] = {
      {"abc", "1", "1"}, {"1", " ", "1"}, {"1", "1", ""}, {"", "", ""}, {"1", "1", "12٬500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gold_ounce << "|" << c.dollar << "|" << c.coin);
    // Even an unknown coin name is not looked at before the numbers are read.
    const BubbleOutcome outcome = calculate_bubble({c.gold_ounce, c.dollar, c.coin, "unknown"});
    EXPECT_EQ(outcome.failure, BubbleFailure::NotANumber);
    EXPECT_TRUE(outcome.result_text.empty());
  }
}

TEST(CalculateBubble, UnknownCoinIsACalculationError) {
  const BubbleOutcome outcome = calculate_bubble({"1", "1", "1", "سکه"});
  EXPECT_EQ(outcome.failure, BubbleFailure::CalculationError);
  EXPECT_NE(outcome.description.find("سکه"), std::string::npos);
}

}  // namespace
}  // namespace tovrel::core
