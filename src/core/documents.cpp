#include "core/documents.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "core/coins.h"
#include "core/numbers.h"
#include "core/utf8.h"
#include "core/version.h"

namespace tovrel::core {

namespace {

using nlohmann::json;

// Deeper nesting than any real document has; refusing it up front keeps a
// hostile body from costing unbounded work or stack in the JSON library.
constexpr int max_nesting_depth = 512;

// Longest run of a feed value quoted in a failure description.
constexpr std::size_t max_quoted_code_points = 40;

// Returns false when the brackets of `body` nest deeper than allowed,
// counting only those outside JSON strings.
bool has_shallow_nesting(std::string_view body) {
  int depth = 0;
  bool is_in_string = false;
  bool is_escaped = false;
  for (const char c : body) {
    if (is_in_string) {
      if (is_escaped) {
        is_escaped = false;
      } else if (c == '\\') {
        is_escaped = true;
      } else if (c == '"') {
        is_in_string = false;
      }
    } else if (c == '"') {
      is_in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_nesting_depth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// Returns the parsed body; a discarded value when it is not JSON.
json parse_body(std::string_view body) {
  if (!has_shallow_nesting(body)) return json(json::value_t::discarded);
  return json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
}

bool is_feed_instrument(std::string_view key);

// Returns the parsed feed body keeping only current.<instrument>.p of the
// instruments we read; the whole body is still checked to be JSON. The public
// feed holds hundreds of instruments, and building all of them would cost
// several times the parse itself.
json parse_feed_body(std::string_view body) {
  if (!has_shallow_nesting(body)) return json(json::value_t::discarded);
  const json::parser_callback_t keep_needed = [](int depth, json::parse_event_t event,
                                                 json& parsed) {
    if (event != json::parse_event_t::key) return true;
    const auto& key = parsed.get_ref<const json::string_t&>();
    switch (depth) {
      case 1:
        return key == "current";
      case 2:
        return is_feed_instrument(key);
      case 3:
        return key == "p";
      default:
        return true;
    }
  };
  return json::parse(body.begin(), body.end(), keep_needed, /*allow_exceptions=*/false);
}

// Returns `text` fit for a one-line message: control characters and line
// separators become '?', and a long text is cut with an ellipsis.
std::string quote_for_description(std::string_view text) {
  std::string quoted = "\"";
  std::size_t position = 0;
  std::size_t count = 0;
  while (position < text.size()) {
    if (count == max_quoted_code_points) {
      quoted += "…";
      break;
    }
    const utf8::Decoded decoded = utf8::decode(text, position);
    const char32_t c = decoded.code_point;
    const bool is_control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
    if (is_control) {
      quoted += '?';
    } else {
      utf8::append(quoted, c);
    }
    position += decoded.length;
    ++count;
  }
  quoted += '"';
  return quoted;
}

// The feed's instruments in the order they are read; the first five are the
// coin catalogue's feed keys.
enum class ValueKind { Whole, Decimal };
struct Instrument {
  std::string_view key;
  ValueKind kind;
};
constexpr std::array<Instrument, 8> feed_instruments{{
    {coin_catalogue[0].feed_key, ValueKind::Whole},
    {coin_catalogue[1].feed_key, ValueKind::Whole},
    {coin_catalogue[2].feed_key, ValueKind::Whole},
    {coin_catalogue[3].feed_key, ValueKind::Whole},
    {coin_catalogue[4].feed_key, ValueKind::Whole},
    {"tgju_gold_irg18", ValueKind::Whole},
    {"price_dollar_rl", ValueKind::Whole},
    {"ons", ValueKind::Decimal},
}};

// Looks up current.<key>.p as a string; on a fault, fills `description`.
const std::string* find_price_text(const json& current, std::string_view key,
                                   std::string& description) {
  const auto instrument = current.find(key);
  if (instrument == current.end()) {
    description = "missing instrument: " + std::string(key);
    return nullptr;
  }
  if (!instrument->is_object()) {
    description = "instrument is not an object: " + std::string(key);
    return nullptr;
  }
  const auto price = instrument->find("p");
  if (price == instrument->end()) {
    description = "missing price \"p\" of " + std::string(key);
    return nullptr;
  }
  if (!price->is_string()) {
    description = "price \"p\" of " + std::string(key) + " is not a string";
    return nullptr;
  }
  return price->get_ptr<const json::string_t*>();
}

// Returns the document's `current` object; on a fault, fills `description`.
const json* find_current(const json& document, std::string& description) {
  if (!document.is_object()) {
    description = "feed document is not a JSON object";
    return nullptr;
  }
  const auto current = document.find("current");
  if (current == document.end()) {
    description = "missing member: current";
    return nullptr;
  }
  if (!current->is_object()) {
    description = "member current is not an object";
    return nullptr;
  }
  return &*current;
}

// Returns the dotted text of a JSON number "version": an integer as written,
// a fraction in its shortest round-trip decimal form (1.10 reads as 1.1);
// empty for a negative or non-finite number.
std::optional<std::string> number_version_text(const json& version) {
  std::array<char, 400> buffer{};
  std::to_chars_result result{};
  if (version.is_number_unsigned()) {
    result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), version.get<std::uint64_t>());
  } else if (version.is_number_integer()) {
    return std::nullopt;  // signed means negative here: the reader keeps the others unsigned
  } else {
    const double value = version.get<double>();
    if (!std::isfinite(value) || value < 0) return std::nullopt;
    result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                           std::chars_format::fixed);
  }
  if (result.ec != std::errc{}) return std::nullopt;
  return std::string(buffer.data(), result.ptr);
}

std::optional<VersionParts> read_document_version(const json& document) {
  const auto version = document.find("version");
  if (version == document.end()) return std::nullopt;
  if (version->is_string()) return parse_version(version->get_ref<const json::string_t&>());
  if (version->is_number()) {
    const std::optional<std::string> text = number_version_text(*version);
    if (text) return parse_version(*text);
  }
  return std::nullopt;
}

bool is_feed_instrument(std::string_view key) {
  return std::any_of(feed_instruments.begin(), feed_instruments.end(),
                     [key](const Instrument& instrument) { return instrument.key == key; });
}

}  // namespace

FeedReading read_feed_document(std::string_view body) {
  FeedReading reading;
  const json document = parse_feed_body(body);
  if (document.is_discarded()) {
    reading.failure = FeedFailure::Connection;
    reading.description = "the reply is not a JSON document";
    return reading;
  }
  reading.failure = FeedFailure::Data;
  const json* const current = find_current(document, reading.description);
  if (current == nullptr) return reading;

  for (std::size_t i = 0; i < feed_instruments.size(); ++i) {
    const Instrument& instrument = feed_instruments[i];
    const std::string* const text = find_price_text(*current, instrument.key, reading.description);
    if (text == nullptr) return reading;
    bool is_read = false;
    if (instrument.kind == ValueKind::Decimal) {
      const std::optional<double> value = read_price_text(*text);
      if (value) reading.prices.ounce_price = *value;
      is_read = value.has_value();
    } else {
      const std::optional<std::int64_t> value = read_whole_number(*text);
      if (value) {
        if (i < reading.prices.coin_prices.size()) {
          reading.prices.coin_prices[i] = *value;
        } else if (instrument.key == "tgju_gold_irg18") {
          reading.prices.gram18_price = *value;
        } else {
          reading.prices.dollar_price = *value;
        }
      }
      is_read = value.has_value();
    }
    if (!is_read) {
      reading.description = "unreadable price of " + std::string(instrument.key) + ": " +
                            quote_for_description(*text);
      return reading;
    }
  }
  reading.failure = FeedFailure::None;
  reading.description.clear();
  return reading;
}

std::optional<std::int64_t> read_gram18_price(std::string_view body) {
  const json document = parse_feed_body(body);
  if (document.is_discarded()) return std::nullopt;
  std::string ignored;
  const json* const current = find_current(document, ignored);
  if (current == nullptr) return std::nullopt;
  const std::string* const text = find_price_text(*current, "tgju_gold_irg18", ignored);
  if (text == nullptr) return std::nullopt;
  return read_whole_number(*text);
}

std::string read_status_notice(std::string_view body, std::string_view own_version) {
  if (!utf8::is_valid(body)) return {};
  const json document = parse_body(body);
  if (!document.is_object()) return {};  // a discarded value is not an object either
  const std::optional<VersionParts> published = read_document_version(document);
  const std::optional<VersionParts> own = parse_version(own_version);
  if (!published || !own) return {};
  if (compare_versions(*published, *own) > 0) return std::string(update_notice);

  const auto message = document.find("message");
  if (message != document.end() && message->is_string()) return message->get<std::string>();
  return {};
}

}  // namespace tovrel::core
