// Fuzzes the price-text readers and the number formats: no crash or
// undefined behaviour on any bytes, and the readers agree with each other
// and with what the formats write.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "core/numbers.h"
#include "fuzz_support.h"

namespace {

using tovrel::fuzz::check;

// Returns `text` with a comma before every code point (and at the end);
// a byte that continues a sequence gets none, so valid UTF-8 stays valid.
std::string with_commas(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) out += ',';
    out += c;
  }
  out += ',';
  return out;
}

bool same_double(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Checks the formats of one double against the reader.
void check_formats(double value) {
  const std::string price = tovrel::core::format_price(value);
  const std::string percent = tovrel::core::format_signed_percent(value);
  const std::string two = tovrel::core::format_two_decimals(value);
  check(!percent.empty() && (percent[0] == '+' || percent[0] == '-'),
        "signed percent starts with a sign");
  if (!std::isfinite(value)) return;

  // The price format is the value rounded half to even; reading it back
  // must give exactly that whole number.
  const std::optional<double> price_back = tovrel::core::read_price_text(price);
  check(price_back.has_value(), "format_price output reads back");
  check(same_double(*price_back, std::nearbyint(value)),
        "format_price rounds half to even and reads back");

  const std::optional<double> two_back = tovrel::core::read_price_text(two);
  check(two_back.has_value(), "format_two_decimals output reads back");
  if (std::fabs(value) < 1e9) {
    check(std::fabs(*two_back - value) <= 0.0050001,
          "format_two_decimals stays within half a cent");
  }
  if (value != 0) {
    const std::string expected =
        (value < 0 ? "-" : "+") + tovrel::core::format_two_decimals(std::fabs(value));
    check(percent == expected, "signed percent is the sign and the two-decimal magnitude");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tovrel::fuzz::as_text(data, size);

  const std::optional<double> price = tovrel::core::read_price_text(text);
  if (price) check_formats(*price);
  const std::optional<double> price_with_commas = tovrel::core::read_price_text(with_commas(text));
  check(price.has_value() == price_with_commas.has_value(),
        "commas between characters change nothing");
  if (price)
    check(same_double(*price, *price_with_commas), "commas between characters keep the value");

  const std::optional<std::int64_t> whole = tovrel::core::read_whole_number(text);
  check(whole == tovrel::core::read_whole_number(with_commas(text)),
        "commas change no whole number");
  if (whole) {
    // A whole number is also a price, the same number correctly rounded.
    check(price.has_value() && same_double(*price == 0 ? 0.0 : *price, static_cast<double>(*whole)),
          "a whole number reads as the same price");
    const std::string grouped = tovrel::core::format_price(*whole);
    check(tovrel::core::read_whole_number(grouped) == whole,
          "format_price of a whole number reads back");
  }

  // The raw bytes as a double reach every format, huge and tiny ones too.
  if (size >= sizeof(double)) {
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    check_formats(value);
  }
  return 0;
}
