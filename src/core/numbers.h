// Reading price texts and writing the program's number formats. Pure
// functions over strings and doubles; the form and the feed decide where the
// texts come from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrel::core {

// Returns the number a user's price text stands for, correctly rounded to the
// nearest double; empty when the text is not a number. Every ASCII comma is
// removed first; then accepted are Unicode white space around, a sign, digits
// of any script with single underscores between digits, a decimal point, an
// exponent, and inf / infinity / nan in any case.
std::optional<double> read_price_text(std::string_view text);

// Returns a feed whole number (commas removed, same lexical rules as
// read_price_text but integral only); empty on a decimal point, exponent,
// letters, an empty text or a value outside int64.
std::optional<std::int64_t> read_whole_number(std::string_view text);

// Returns `value` rounded to a whole number (ties to even) with its digits
// grouped in threes by ","; a negative value keeps its "-" (also "-0").
// Infinities print as "inf" / "-inf", a NaN as "nan".
std::string format_price(double value);
std::string format_price(std::int64_t value);

// Returns `value` rounded to two decimals (ties to even) with a leading "+"
// or "-": "+6.23", "-0.00", "+inf", "-inf", "+nan".
std::string format_signed_percent(double value);

// Returns `value` rounded to two decimals (ties to even), no sign for
// non-negative values: "9.76", "13.00".
std::string format_two_decimals(double value);

}  // namespace tovrel::core
