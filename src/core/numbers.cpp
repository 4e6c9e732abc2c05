#include "core/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "core/utf8.h"

namespace tovrel::core {

namespace {

// The zero of every run of ten decimal digits (general category Nd) in
// Unicode 15.0, as ICU 72 lists them; each run holds the digits 0 to 9 in
// order, so a digit's value is its distance from the run's zero.
constexpr auto digit_zeros = std::to_array<char32_t>({
    0x30,    0x660,   0x6F0,   0x7C0,   0x966,   0x9E6,   0xA66,   0xAE6,   0xB66,   0xBE6,
    0xC66,   0xCE6,   0xD66,   0xDE6,   0xE50,   0xED0,   0xF20,   0x1040,  0x1090,  0x17E0,
    0x1810,  0x1946,  0x19D0,  0x1A80,  0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,
    0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,  0xFF10,  0x104A0, 0x10D30, 0x11066,
    0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0,
    0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x11F50, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8,
    0x1D7E2, 0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E4F0, 0x1E950, 0x1FBF0,
});
static_assert(std::is_sorted(digit_zeros.begin(), digit_zeros.end()));

// Returns the value of a decimal digit of any script; -1 for anything else.
int digit_value(char32_t c) {
  const auto* after = std::upper_bound(digit_zeros.begin(), digit_zeros.end(), c);
  if (after == digit_zeros.begin()) return -1;
  const char32_t offset = c - *(after - 1);
  return offset < 10 ? static_cast<int>(offset) : -1;
}

// Unicode's White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Returns the code points of `text` with every ASCII comma left out and the
// white space around trimmed; empty when `text` is not well-formed UTF-8.
std::optional<std::u32string> decode_trimmed(std::string_view text) {
  std::u32string code_points;
  code_points.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    const utf8::Decoded decoded = utf8::decode(text, position);
    if (!decoded.is_valid) return std::nullopt;
    if (decoded.code_point != U',') code_points += decoded.code_point;
    position += decoded.length;
  }
  const auto first = std::find_if_not(code_points.begin(), code_points.end(), is_white_space);
  const auto last =
      std::find_if_not(code_points.rbegin(), code_points.rend(), is_white_space).base();
  if (first >= last) return std::u32string{};
  return std::u32string(first, last);
}

// Reads the lexical forms of a number over code points and writes the ASCII
// equivalent that std::from_chars takes.
class NumberScanner {
 public:
  explicit NumberScanner(std::u32string_view text) : text_(text) {}

  bool at_end() const { return position_ == text_.size(); }

  bool take(char32_t wanted) {
    if (at_end() || text_[position_] != wanted) return false;
    ++position_;
    return true;
  }

  // Returns '+', '-' or 0 after taking an optional sign.
  char take_sign() {
    if (take(U'+')) return '+';
    if (take(U'-')) return '-';
    return 0;
  }

  // Appends a run of digits, with single underscores allowed between two
  // digits, as ASCII digits; false when no digit stands here.
  bool take_digits(std::string& out) {
    if (at_end() || digit_value(text_[position_]) < 0) return false;
    while (!at_end()) {
      const int value = digit_value(text_[position_]);
      if (value >= 0) {
        out += static_cast<char>('0' + value);
        ++position_;
      } else if (text_[position_] == U'_' && position_ + 1 < text_.size() &&
                 digit_value(text_[position_ + 1]) >= 0) {
        ++position_;
      } else {
        break;
      }
    }
    return true;
  }

  // Returns true when the rest equals `word` (lower-case ASCII) in any case.
  bool rest_is_word(std::string_view word) const {
    const std::u32string_view rest = text_.substr(position_);
    if (rest.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      char32_t c = rest[i];
      if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
      if (c != static_cast<char32_t>(word[i])) return false;
    }
    return true;
  }

 private:
  std::u32string_view text_;
  std::size_t position_ = 0;
};

// Returns the decimal exponent of the leading significant digit of the ASCII
// form "ddd[.ddd][e[-]ddd]" whose mantissa is not zero; saturated far beyond
// the range of double so that a long exponent cannot overflow.
long long leading_digit_exponent(std::string_view ascii) {
  const std::size_t e = ascii.find('e');
  const std::string_view mantissa = ascii.substr(0, e);
  long long exponent = 0;
  if (e != std::string_view::npos) {
    std::size_t i = e + 1;
    const bool is_negative = ascii[i] == '-';
    if (is_negative) ++i;
    for (; i < ascii.size(); ++i) {
      exponent = std::min(exponent * 10 + (ascii[i] - '0'), 1'000'000'000'000LL);
    }
    if (is_negative) exponent = -exponent;
  }
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first_significant = mantissa.find_first_not_of("0.");
  if (first_significant == std::string_view::npos) return std::numeric_limits<long long>::min();
  const auto distance = static_cast<long long>(point) - static_cast<long long>(first_significant);
  // Digits before the point count from 0 upward, digits after it from -1 down.
  return exponent + (distance > 0 ? distance - 1 : distance);
}

std::string group_thousands(std::string_view number) {
  const std::size_t sign_length = (!number.empty() && number.front() == '-') ? 1 : 0;
  const std::size_t digit_count = number.size() - sign_length;
  std::string grouped(number.substr(0, sign_length));
  grouped.reserve(number.size() + digit_count / 3);
  for (std::size_t i = 0; i < digit_count; ++i) {
    if (i > 0 && (digit_count - i) % 3 == 0) grouped += ',';
    grouped += number[sign_length + i];
  }
  return grouped;
}

// Returns `value` in fixed notation with `decimals` decimals, correctly
// rounded from the exact binary value, ties to even.
std::string fixed(double value, int decimals) {
  // The longest finite double in fixed notation has 309 integer digits.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::optional<double> read_price_text(std::string_view text) {
  const std::optional<std::u32string> code_points = decode_trimmed(text);
  if (!code_points || code_points->empty()) return std::nullopt;

  NumberScanner scanner(*code_points);
  const char sign = scanner.take_sign();
  const double sign_factor = sign == '-' ? -1.0 : 1.0;
  if (scanner.rest_is_word("inf") || scanner.rest_is_word("infinity")) {
    return sign_factor * std::numeric_limits<double>::infinity();
  }
  if (scanner.rest_is_word("nan")) {
    return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign_factor);
  }

  std::string ascii;
  ascii.reserve(code_points->size() + 2);
  if (sign == '-') ascii += '-';
  const std::size_t mantissa_start = ascii.size();
  const bool has_whole_digits = scanner.take_digits(ascii);
  bool has_fraction_digits = false;
  if (scanner.take(U'.')) {
    if (!has_whole_digits) ascii += '0';
    ascii += '.';
    has_fraction_digits = scanner.take_digits(ascii);
    if (!has_fraction_digits) ascii.pop_back();  // "5." reads as "5"
  }
  if (!has_whole_digits && !has_fraction_digits) return std::nullopt;
  if (scanner.take(U'e') || scanner.take(U'E')) {
    ascii += 'e';
    if (scanner.take_sign() == '-') ascii += '-';
    if (!scanner.take_digits(ascii)) return std::nullopt;
  }
  if (!scanner.at_end()) return std::nullopt;

  double value = 0;
  const char* const end = ascii.data() + ascii.size();
  const auto [stop, error] = std::from_chars(ascii.data(), end, value);
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value alone when it overflows or underflows;
    // like the usual readers, give infinity or zero of the right sign.
    const bool overflows =
        leading_digit_exponent(std::string_view(ascii).substr(mantissa_start)) > 0;
    return sign_factor * (overflows ? std::numeric_limits<double>::infinity() : 0.0);
  }
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

std::optional<std::int64_t> read_whole_number(std::string_view text) {
  const std::optional<std::u32string> code_points = decode_trimmed(text);
  if (!code_points || code_points->empty()) return std::nullopt;

  NumberScanner scanner(*code_points);
  std::string ascii;
  ascii.reserve(code_points->size());
  if (scanner.take_sign() == '-') ascii += '-';
  if (!scanner.take_digits(ascii) || !scanner.at_end()) return std::nullopt;

  std::int64_t value = 0;
  const char* const end = ascii.data() + ascii.size();
  const auto [stop, error] = std::from_chars(ascii.data(), end, value);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

std::string format_price(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // nearbyint rounds in the current rounding mode, which the program never
  // changes from the default: to nearest, ties to even. A negative value
  // that rounds to zero stays -0 and prints its sign.
  return group_thousands(fixed(std::nearbyint(value), 0));
}

std::string format_price(std::int64_t value) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return group_thousands(
      std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
}

std::string format_signed_percent(double value) {
  if (std::isnan(value)) return "+nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "+inf";
  std::string text = fixed(value, 2);
  // A negative value keeps its "-" even when it rounds to zero (-0.001 and
  // -0.0 both print "-0.00"), as printf's "%+.2f" does.
  if (text.front() != '-') text.insert(text.begin(), '+');
  return text;
}

std::string format_two_decimals(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return fixed(value, 2);
}

}  // namespace tovrel::core
