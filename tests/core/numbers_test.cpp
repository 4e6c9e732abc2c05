/*
 * Tests the reading and formatting of numbers. read_price_text and read_whole_number turn typed or
 * fed text into a double or an int64_t, and give an empty optional when they reject it.
 * format_price, format_signed_percent and format_two_decimals turn values back into text. Most
 * tests run a table of cases through one function, and the rest cover NaN, signed zero, huge
 * exponents and very long texts. Reading accepts decimal digits of any script, commas anywhere as
 * grouping, and Unicode white space around the number.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace tovrel::core {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

struct PriceTextCase {
  const char* text;
  bool is_number;
  double value;
};

// Cases read from the price fields: what the user types or the feed wrote.
constexpr PriceTextCase price_text_cases[] = {
    {"1,2,3", true, 123},
    {"12,500,000.5", true, 12500000.5},
    {"110,000", true, 110000},
    {",,5,", true, 5},
    {"۱۲۵۰۰", true, 12500},       // Persian digits
    {"١٢٣", true, 123},           // Arabic-Indic digits
    {"۱۲,۵۰۰.۵", true, 12500.5},  // Persian digits with ASCII commas
    {"１２３", true, 123},        // fullwidth digits
    {"४२", true, 42},             // Devanagari digits
    {"𝟗", true, 9},               // mathematical bold digit, outside the BMP
    {"1۲3", true, 123},           // scripts may mix
    {" 5 ", true, 5},
    {"\t\n5\r\v\f", true, 5},
    {"\u00a05\u3000", true, 5},  // no-break and ideographic space
    {"\u20285\u2029", true, 5},
    {"+1e3", true, 1000},
    {"-2.5E-1", true, -0.25},
    {"1e+2", true, 100},
    {".5", true, 0.5},
    {"5.", true, 5},
    {"-.5", true, -0.5},
    {"1_000", true, 1000},
    {"1_000.000_1", true, 1000.0001},
    {"1e1_0", true, 1e10},
    {"۱_۰۰۰", true, 1000},
    {"0.1", true, 0.1},
    {"9007199254740993", true, 9007199254740992.0},  // a tie rounds to even
    {"INFINITY", true, inf},
    {"-inf", true, -inf},
    {"+Infinity", true, inf},
    {"1e400", true, inf},
    {"-1e400", true, -inf},
    {"1e-400", true, 0},
    {"4.9e-324", true, 4.9e-324},
    {"", false, 0},
    {" ", false, 0},
    {",", false, 0},
    {"12٬500", false, 0},  // Arabic thousands separator U+066C
    {"12،500", false, 0},  // Arabic comma U+060C
    {"12٫5", false, 0},    // Arabic decimal separator U+066B
    {"1.2.3", false, 0},
    {".", false, 0},
    {"+", false, 0},
    {"e5", false, 0},
    {".e5", false, 0},
    {"1e", false, 0},
    {"1e+", false, 0},
    {"1_", false, 0},
    {"_1", false, 0},
    {"1__000", false, 0},
    {"1_.5", false, 0},
    {"1._5", false, 0},
    {"1_e5", false, 0},
    {"+-1", false, 0},
    {"- 1", false, 0},
    {"1 000", false, 0},
    {"0x10", false, 0},
    {"infinit", false, 0},
    {"infinityy", false, 0},
    {"nana", false, 0},
    {"ｉｎｆ", false, 0},  // words are ASCII only
    {"\x1c"
     "5",
     false, 0},              // the information separators are not white space
    {"\u200b5", false, 0},   // neither is the zero-width space
    {"5\xff", false, 0},     // ill-formed UTF-8
    {"\xd9", false, 0},      // truncated sequence
    {"\xc0\xb5", false, 0},  // overlong '5'
};

// Equality cannot tell -0.0 from 0.0, so the sign bit is checked as well.
TEST(ReadPriceText, AcceptsAndRejectsTexts) {
  for (const PriceTextCase& c : price_text_cases) {
    SCOPED_TRACE(c.text);
    const std::optional<double> value = read_price_text(c.text);
    ASSERT_EQ(value.has_value(), c.is_number);
    if (c.is_number) {
      EXPECT_EQ(*value, c.value);
      EXPECT_EQ(std::signbit(*value), std::signbit(c.value));
    }
  }
}

// The view is given length 3 so the NUL lies inside it; the text must be rejected, not cut short
// to 1.
TEST(ReadPriceText, EmbeddedNulIsNotANumber) {
  EXPECT_FALSE(read_price_text(std::string_view("1\0"
                                                "2",
                                                3))
                   .has_value());
}

// NaN never equals itself, so it is checked with isnan outside the table; case and sign are free.
TEST(ReadPriceText, NanInAnyCaseWithSign) {
  for (const char* text : {"nan", "NaN", "-nan", "+NAN", " nan "}) {
    SCOPED_TRACE(text);
    const std::optional<double> value = read_price_text(text);
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE(std::isnan(*value));
  }
}

// -1e-400 is below the smallest subnormal, so it reads as zero but keeps its minus sign.
TEST(ReadPriceText, UnderflowKeepsTheSign) {
  const std::optional<double> value = read_price_text("-1e-400");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(*value, 0.0);
  EXPECT_TRUE(std::signbit(*value));
}

// An exponent of thirty nines fits no integer type, so it must saturate, not wrap: a zero mantissa
// stays 0 and any nonzero one gives inf.
TEST(ReadPriceText, ExponentsBeyondAnyIntegerSaturate) {
  const std::string huge_exponent(30, '9');
  EXPECT_EQ(read_price_text("1e" + huge_exponent), inf);
  EXPECT_EQ(read_price_text("1e-" + huge_exponent), 0.0);
  EXPECT_EQ(read_price_text("0e" + huge_exponent), 0.0);
  EXPECT_EQ(read_price_text("0.000000001e" + huge_exponent), inf);
}

// Long texts must still round correctly: the digit that breaks the tie can
// stand thousands of places after the point.
TEST(ReadPriceText, LongTextsRoundCorrectly) {
  // 5000 zeros keep ...993 an exact tie, which goes to the even ...992; a final 1 lifts it past
  // the tie to ...994. The next two balance 5000 digits against an exponent of equal size to give
  // exactly 1.
  const std::string zeros(5000, '0');
  EXPECT_EQ(read_price_text("9007199254740993." + zeros), 9007199254740992.0);
  EXPECT_EQ(read_price_text("9007199254740993." + zeros + "1"), 9007199254740994.0);
  EXPECT_EQ(read_price_text("1" + zeros + "e-5000"), 1.0);
  EXPECT_EQ(read_price_text("0." + zeros + "1e5001"), 1.0);

  // 2500 groups of ,000 make 1e7500, which reads as inf rather than being rejected.
  std::string grouped = "1";
  for (int i = 0; i < 2500; ++i) grouped += ",000";
  EXPECT_EQ(read_price_text(grouped), inf);
  // Runs of underscores or spaces with no digit are rejected, whatever their length.
  EXPECT_FALSE(read_price_text(std::string(10000, '_')).has_value());
  EXPECT_FALSE(read_price_text(std::string(10000, ' ')).has_value());
}

struct WholeNumberCase {
  const char* text;
  bool is_number;
  std::int64_t value;
};

// These take the same digits, signs, grouping and spaces as prices, but no point, exponent or
// words. A value one past either int64_t end is rejected, not saturated.
constexpr WholeNumberCase whole_number_cases[] = {
    {"1,899,900,000", true, 1899900000},
    {"197671000", true, 197671000},
    {"12,345,678,901", true, 12345678901},
    {"۱۲۳", true, 123},
    {"-5", true, -5},
    {"+5", true, 5},
    {" 7 ", true, 7},
    {"1_000", true, 1000},
    {"007", true, 7},
    {"9,223,372,036,854,775,807", true, INT64_MAX},
    {"-9223372036854775808", true, INT64_MIN},
    {"9223372036854775808", false, 0},
    {"-9223372036854775809", false, 0},
    {"99999999999999999999999999", false, 0},
    {"1,234.0", false, 0},
    {"1234.", false, 0},
    {"1e3", false, 0},
    {"inf", false, 0},
    {"nan", false, 0},
    {"12a", false, 0},
    {"", false, 0},
    {",", false, 0},
    {" ", false, 0},
    {"1__0", false, 0},
    {"12٬500", false, 0},
};

TEST(ReadWholeNumber, AcceptsAndRejectsTexts) {
  for (const WholeNumberCase& c : whole_number_cases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::int64_t> value = read_whole_number(c.text);
    ASSERT_EQ(value.has_value(), c.is_number);
    if (c.is_number) {
      EXPECT_EQ(*value, c.value);
    }
  }
}

struct DoubleFormatCase {
  double value;
  const char* text;
};

// Rounds to a whole number, half to even (2650.5 to 2,650, 2651.5 to 2,652), then groups the
// digits by threes. A negative value that rounds to zero keeps its sign as -0, and NaN prints with
// no sign.
constexpr DoubleFormatCase price_format_cases[] = {
    {2650.6, "2,651"},
    {2650.5, "2,650"},  // ties go to the even neighbour
    {2651.5, "2,652"},
    {2650.45, "2,650"},
    {1025000, "1,025,000"},
    {103551803.41428, "103,551,803"},
    {-3551803.41, "-3,551,803"},
    {350, "350"},
    {999.5, "1,000"},
    {0, "0"},
    {0.5, "0"},
    {-0.4, "-0"},
    {-0.0, "-0"},
    {4999.9 - 5000, "-0"},
    {-1.5, "-2"},
    {inf, "inf"},
    {-inf, "-inf"},
    {std::numeric_limits<double>::quiet_NaN(), "nan"},
    {-std::numeric_limits<double>::quiet_NaN(), "nan"},
    {1e21, "1,000,000,000,000,000,000,000"},
    {9007199254740993.0, "9,007,199,254,740,992"},
};

TEST(FormatPrice, RoundsHalfToEvenAndGroups) {
  for (const DoubleFormatCase& c : price_format_cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_price(c.value), c.text);
  }
}

// 1e300 as a double is not exactly 10^300, so the digits after the 1 are not all zero; its 301
// digits in 101 groups need 100 commas. The largest double has 309 digits, 102 commas and a minus
// sign.
TEST(FormatPrice, HugeValuesPrintEveryDigit) {
  const std::string text = format_price(1e300);
  // 1e300 is not exactly a power of ten in binary: 301 digits in 101 groups.
  EXPECT_EQ(text.size(), 301U + 100U);
  EXPECT_EQ(text.substr(0, 12), "1,000,000,00");
  EXPECT_NE(text.find_first_not_of("0,", 1), std::string::npos);
  EXPECT_EQ(format_price(-std::numeric_limits<double>::max()).size(), 1U + 309U + 102U);
}

// Every digit of INT64_MAX prints exactly, which a double could not hold. INT64_MIN, whose
// magnitude has no positive int64_t, is grouped too.
TEST(FormatPrice, WholeNumbersGroupExactly) {
  EXPECT_EQ(format_price(std::int64_t{0}), "0");
  EXPECT_EQ(format_price(std::int64_t{999}), "999");
  EXPECT_EQ(format_price(std::int64_t{1000}), "1,000");
  EXPECT_EQ(format_price(std::int64_t{-1000}), "-1,000");
  EXPECT_EQ(format_price(std::int64_t{-100}), "-100");
  EXPECT_EQ(format_price(std::int64_t{12345678901}), "12,345,678,901");
  EXPECT_EQ(format_price(INT64_MAX), "9,223,372,036,854,775,807");
  EXPECT_EQ(format_price(INT64_MIN), "-9,223,372,036,854,775,808");
}

// The result is always signed: zero gets +, -0.0 and -0.001 keep -, and NaN is +nan whatever its
// sign bit. 0.125 is an exact binary tie and goes to the even 0.12, while 2.675 is stored just
// below its tie and rounds down.
constexpr DoubleFormatCase signed_percent_cases[] = {
    {6.227, "+6.23"},
    {-3.43, "-3.43"},
    {0, "+0.00"},
    {-0.0, "-0.00"},  // like "%+.2f"
    {-0.001, "-0.00"},
    {0.004, "+0.00"},
    {-5, "-5.00"},
    {7.000000000000001, "+7.00"},
    {0.125, "+0.12"},  // exact tie: to even
    {0.375, "+0.38"},
    {2.675, "+2.67"},  // 2.675 is just below the tie in binary
    {1e20, "+100000000000000000000.00"},
    {inf, "+inf"},
    {-inf, "-inf"},
    {std::numeric_limits<double>::quiet_NaN(), "+nan"},
    {-std::numeric_limits<double>::quiet_NaN(), "+nan"},
};

TEST(FormatSignedPercent, AlwaysCarriesASign) {
  for (const DoubleFormatCase& c : signed_percent_cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_signed_percent(c.value), c.text);
  }
}

// The same rounding with no plus sign: 10.125 is an exact tie and goes to the even 10.12, and
// -0.001 keeps its minus.
constexpr DoubleFormatCase two_decimals_cases[] = {
    {9.76, "9.76"},    {13, "13.00"},     {8, "8.00"},
    {12.999, "13.00"}, {10.125, "10.12"}, {10.375, "10.38"},
    {-0.001, "-0.00"}, {inf, "inf"},      {std::numeric_limits<double>::quiet_NaN(), "nan"},
};

TEST(FormatTwoDecimals, NoSignForPositiveValues) {
  for (const DoubleFormatCase& c : two_decimals_cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_two_decimals(c.value), c.text);
  }
}

}  // namespace
}  // namespace tovrel::core
