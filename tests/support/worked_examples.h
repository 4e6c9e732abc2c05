// The bubble calculation's worked examples, checked by hand: core tests the
// calculation with them, app tests what the result box shows.
#pragma once

namespace tovrel::testing {

inline constexpr const char* emami = "سکه امامی";

struct WorkedExample {
  const char* gold_ounce;
  const char* dollar;
  const char* coin;
  const char* coin_name;
  const char* result_text;  // null: not a number
};

// Worked by hand from the coin's gold: 8.133 g at 0.9 fineness is
// 0.235331... troy ounces; at 4,000 USD and 110,000 per dollar plus 5,000
// that is 103,551,803.41.
inline constexpr WorkedExample worked_examples[] = {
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

}  // namespace tovrel::testing
