// The bubble calculation: from three price texts and a coin name to the
// four-line result text, or the reason there is none. No widgets here; the
// window shows what this returns.
#pragma once

#include <string>
#include <string_view>

#include "core/texts.h"

namespace tovrel::core {

struct BubbleInputs {
  std::string_view gold_ounce_text;
  std::string_view dollar_text;
  std::string_view coin_text;
  std::string_view coin_name;
};

struct BubbleFigures {
  double real_coin_price = 0;
  double bubble_value = 0;
  double bubble_percentage = 0;
  std::string_view status_emoji;
  std::string_view status_text;
};

enum class BubbleFailure {
  None,
  NotANumber,       // a field is not a number: the "enter numbers" message
  CalculationError  // anything else: "خطا در محاسبات" + description
};

struct BubbleOutcome {
  BubbleFailure failure = BubbleFailure::None;
  std::string description;  // for CalculationError, e.g. "float division by zero"
  BubbleFigures figures;
  std::string result_text;  // the four lines, when failure == None
};

// Returns the figures and result text for the inputs, each arithmetic step
// one double operation in the documented order; a failure otherwise.
BubbleOutcome calculate_bubble(const BubbleInputs& inputs);

}  // namespace tovrel::core
