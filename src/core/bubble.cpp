#include "core/bubble.h"

#include <optional>

#include "core/coins.h"
#include "core/numbers.h"

namespace tovrel::core {

namespace {

struct Verdict {
  std::string_view emoji;
  std::string_view text;
};

// Strict comparisons from the top; a NaN percentage fails them all and gets
// the last verdict.
Verdict verdict_for(double bubble_percentage) {
  if (bubble_percentage > 7) return {"🔴", high_bubble_verdict};
  if (bubble_percentage > 0) return {"🟡", fair_bubble_verdict};
  if (bubble_percentage > -5) return {"🟢", good_price_verdict};
  return {"🟢🟢", buy_verdict};
}

std::optional<double> read_field(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return read_price_text(text);
}

// The coins are 0.9 fine; their gold is priced by the troy ounce of
// 31.1035 grams.
constexpr double fineness = 0.9;
constexpr double ounce_to_gram = 31.1035;
// Rials added to the gold's worth for the striking of the coin.
constexpr double fixed_addition = 5000;
constexpr double percent_factor = 100;

}  // namespace

BubbleOutcome calculate_bubble(const BubbleInputs& inputs) {
  BubbleOutcome outcome;
  const std::optional<double> gold_ounce = read_field(inputs.gold_ounce_text);
  const std::optional<double> dollar = gold_ounce ? read_field(inputs.dollar_text) : std::nullopt;
  const std::optional<double> coin = dollar ? read_field(inputs.coin_text) : std::nullopt;
  if (!coin) {
    outcome.failure = BubbleFailure::NotANumber;
    return outcome;
  }

  const Coin* const coin_type = find_coin(inputs.coin_name);
  if (coin_type == nullptr) {
    outcome.failure = BubbleFailure::CalculationError;
    outcome.description = "unknown coin type: " + std::string(inputs.coin_name);
    return outcome;
  }

  // One rounded double operation per line, in this grouping: the verdict at
  // the thresholds depends on it (core is built without FMA contraction).
  const double coin_weight = coin_type->gold_weight_grams * fineness;
  const double gold_coin_ounce = coin_weight / ounce_to_gram;
  const double gold_coin_price_usd = gold_coin_ounce * *gold_ounce;
  const double real_coin_price = (gold_coin_price_usd * *dollar) + fixed_addition;
  const double bubble_value = *coin - real_coin_price;
  if (real_coin_price == 0) {  // also -0.0
    outcome.failure = BubbleFailure::CalculationError;
    outcome.description = "float division by zero";
    return outcome;
  }
  const double bubble_percentage = (bubble_value / real_coin_price) * percent_factor;
  const Verdict verdict = verdict_for(bubble_percentage);

  outcome.figures = {real_coin_price, bubble_value, bubble_percentage, verdict.emoji, verdict.text};
  outcome.result_text.append(verdict.emoji)
      .append(" ")
      .append(verdict.text)
      .append("\n")
      .append(real_price_head)
      .append(format_price(real_coin_price))
      .append(toman_tail)
      .append("\n")
      .append(bubble_value_head)
      .append(format_price(bubble_value))
      .append(toman_tail)
      .append("\n")
      .append(bubble_percent_head)
      .append(format_signed_percent(bubble_percentage))
      .append("%");
  return outcome;
}

}  // namespace tovrel::core
