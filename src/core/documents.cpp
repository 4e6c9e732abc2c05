// Both documents are read as a stream of parse events that keeps only what the
// program uses: the prices of the feed, "version" and "message" of the
// status document. Building the whole document first would cost many times
// its size in memory, and nlohmann's filtering callback parser rescans a
// container after each of its objects, which makes a long array quadratic.
#include "core/documents.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "core/coins.h"
#include "core/numbers.h"
#include "core/rtl_text.h"
#include "core/texts.h"
#include "core/utf8.h"
#include "core/version.h"

namespace tovrel::core {

namespace {

using nlohmann::json;

// Deeper nesting than any real document has; the reader stops there, so a
// hostile body costs no more than one of this depth.
constexpr std::size_t max_nesting_depth = 512;

// Longest run of a feed value quoted in a failure description.
constexpr std::size_t max_quoted_code_points = 40;

// The kinds of JSON value the readers tell apart.
enum class ValueType { Object, Array, String, Number, Other };

// A JSON number, as the status reader needs it.
struct JsonNumber {
  enum class Kind { Unsigned, Negative, Fraction };
  Kind kind = Kind::Unsigned;
  std::uint64_t whole = 0;  // Unsigned
  double fraction = 0;      // Fraction: written with a point or an exponent
};

// One value as it begins: its type, and the text of a string (which the
// reader may take) or the number.
struct ValueStart {
  ValueType type;
  std::string* text = nullptr;
  const JsonNumber* number = nullptr;
};

// Turns the parse events of nlohmann's SAX interface into "a value begins",
// "a container is entered or left" and "a key inside the innermost object",
// and stops the parse at nesting beyond the limit. `Reader` supplies
// begin_value(const ValueStart&), enter(), leave() and key(std::string&).
template <class Reader>
class EventAdapter {
 public:
  explicit EventAdapter(Reader& reader) : reader_(reader) {}

  bool null() { return scalar(ValueType::Other); }
  bool boolean(bool) { return scalar(ValueType::Other); }
  bool number_integer(json::number_integer_t) {  // only negative ones come here
    return number({.kind = JsonNumber::Kind::Negative});
  }
  bool number_unsigned(json::number_unsigned_t value) {
    return number({.kind = JsonNumber::Kind::Unsigned, .whole = value});
  }
  bool number_float(json::number_float_t value, const json::string_t&) {
    return number({.kind = JsonNumber::Kind::Fraction, .fraction = value});
  }
  bool string(json::string_t& text) {
    reader_.begin_value({.type = ValueType::String, .text = &text});
    return true;
  }
  bool binary(json::binary_t&) { return scalar(ValueType::Other); }
  bool start_object(std::size_t) { return open(ValueType::Object); }
  bool start_array(std::size_t) { return open(ValueType::Array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(json::string_t& name) {
    reader_.key(name);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  bool scalar(ValueType type) {
    reader_.begin_value({.type = type});
    return true;
  }
  bool number(const JsonNumber& number) {
    reader_.begin_value({.type = ValueType::Number, .number = &number});
    return true;
  }
  bool open(ValueType type) {
    if (++depth_ > max_nesting_depth) return false;
    reader_.begin_value({.type = type});
    reader_.enter();
    return true;
  }
  bool close() {
    --depth_;
    reader_.leave();
    return true;
  }

  Reader& reader_;
  std::size_t depth_ = 0;
};

// Runs `reader` over `body`; false when the body is not JSON (or nests too
// deep).
template <class Reader>
bool read_events(std::string_view body, Reader& reader) {
  EventAdapter<Reader> adapter(reader);
  return json::sax_parse(body.begin(), body.end(), &adapter);
}

// The feed's instruments in the order they are read: the coin catalogue's
// feed keys, then the three quotes every coin needs.
enum class ValueKind { Whole, Decimal };
struct Instrument {
  std::string_view key;
  ValueKind kind = ValueKind::Whole;
};
constexpr std::size_t gram18_index = coin_catalogue.size();
constexpr std::size_t dollar_index = gram18_index + 1;
constexpr auto feed_instruments = [] {
  std::array<Instrument, coin_catalogue.size() + 3> instruments{};
  for (std::size_t i = 0; i < coin_catalogue.size(); ++i) {
    instruments[i] = {coin_catalogue[i].feed_key, ValueKind::Whole};
  }
  instruments[gram18_index] = {"tgju_gold_irg18", ValueKind::Whole};
  instruments[dollar_index] = {"price_dollar_rl", ValueKind::Whole};
  instruments[dollar_index + 1] = {"ons", ValueKind::Decimal};
  return instruments;
}();

std::optional<std::size_t> feed_instrument_index(std::string_view key) {
  const auto found =
      std::find_if(feed_instruments.begin(), feed_instruments.end(),
                   [key](const Instrument& instrument) { return instrument.key == key; });
  if (found == feed_instruments.end()) return std::nullopt;
  return static_cast<std::size_t>(found - feed_instruments.begin());
}

// What the feed says of one instrument: current.<key>, then its "p".
struct InstrumentFinding {
  enum class State { Missing, NotObject, NoPrice, PriceNotText, PriceText };
  State state = State::Missing;
  std::string price_text;
};

// Keeps the root's type, `current`'s type and, for each instrument read, what
// its value and its "p" are. A member given twice counts by its last
// occurrence, as in a document built whole.
class FeedEvents {
 public:
  void begin_value(const ValueStart& value) {
    const Role role = std::exchange(next_role_, Role{});
    const bool is_object = value.type == ValueType::Object;
    switch (role.place) {
      case Place::Root:
        is_root_object_ = is_object;
        break;
      case Place::Current:
        has_current_ = true;
        is_current_object_ = is_object;
        findings_ = {};
        break;
      case Place::Instrument:
        findings_[role.index] = {
            is_object ? InstrumentFinding::State::NoPrice : InstrumentFinding::State::NotObject,
            {}};
        break;
      case Place::Price: {
        InstrumentFinding& finding = findings_[role.index];
        finding.price_text.clear();
        finding.state = InstrumentFinding::State::PriceNotText;
        if (value.type == ValueType::String) {
          finding.state = InstrumentFinding::State::PriceText;
          finding.price_text = std::move(*value.text);
        }
        break;
      }
      case Place::Other:
        break;
    }
    opening_ = role;
  }
  void enter() {
    // Only the first three levels can hold what is read; deeper containers
    // are counted, not remembered.
    if (deeper_ == 0 && open_count_ < open_.size()) {
      open_[open_count_++] = opening_;
    } else {
      ++deeper_;
    }
  }
  void leave() {
    if (deeper_ > 0) {
      --deeper_;
    } else if (open_count_ > 0) {
      --open_count_;
    }
  }
  void key(const std::string& name) {
    if (deeper_ > 0 || open_count_ == 0) return;
    const Role& container = open_[open_count_ - 1];
    if (container.place == Place::Root && name == "current") {
      next_role_ = {Place::Current, 0};
    } else if (container.place == Place::Current) {
      if (const auto index = feed_instrument_index(name)) next_role_ = {Place::Instrument, *index};
    } else if (container.place == Place::Instrument && name == "p") {
      next_role_ = {Place::Price, container.index};
    }
  }

  bool is_root_object() const { return is_root_object_; }
  bool has_current() const { return has_current_; }
  bool is_current_object() const { return is_current_object_; }
  const InstrumentFinding& finding(std::size_t index) const { return findings_[index]; }

 private:
  enum class Place { Other, Root, Current, Instrument, Price };
  struct Role {
    Place place = Place::Other;
    std::size_t index = 0;  // of the instrument, for Instrument and Price
  };

  Role next_role_{Place::Root, 0};
  Role opening_{};
  std::array<Role, 3> open_{};  // the containers open at the first three levels
  std::size_t open_count_ = 0;
  std::size_t deeper_ = 0;  // containers open below them
  bool is_root_object_ = false;
  bool has_current_ = false;
  bool is_current_object_ = false;
  std::array<InstrumentFinding, feed_instruments.size()> findings_{};
};

// Returns `text` fit for a one-line message: control characters and line
// separators become '?', bidi controls are dropped (the peer's text must not
// reorder the line it is quoted in), and a long text is cut with an
// ellipsis.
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
    position += decoded.length;
    if (decoded.is_valid && is_bidi_control(c)) continue;
    const bool is_control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
    if (is_control) {
      quoted += '?';
    } else {
      utf8::append(quoted, c);
    }
    ++count;
  }
  quoted += '"';
  return quoted;
}

// Returns a description that names `key` between the head and tail of `text`.
std::string around(const AroundKey& text, std::string_view key) {
  return std::string(text.head) + std::string(key) + std::string(text.tail);
}

// Returns the price text of the instrument at `index`; on a fault, fills
// `description`.
const std::string* find_price_text(const FeedEvents& events, std::size_t index,
                                   std::string& description) {
  const std::string key(feed_instruments[index].key);
  const InstrumentFinding& finding = events.finding(index);
  switch (finding.state) {
    case InstrumentFinding::State::Missing:
      description = around(missing_instrument_description, key);
      return nullptr;
    case InstrumentFinding::State::NotObject:
      description = around(instrument_not_object_description, key);
      return nullptr;
    case InstrumentFinding::State::NoPrice:
      description = around(missing_price_description, key);
      return nullptr;
    case InstrumentFinding::State::PriceNotText:
      description = around(price_not_text_description, key);
      return nullptr;
    case InstrumentFinding::State::PriceText:
      return &finding.price_text;
  }
  return nullptr;
}

// Checks that the document and its `current` are objects; on a fault, fills
// `description`.
bool has_current_object(const FeedEvents& events, std::string& description) {
  if (!events.is_root_object()) {
    description = feed_not_object_description;
  } else if (!events.has_current()) {
    description = no_current_description;
  } else if (!events.is_current_object()) {
    description = current_not_object_description;
  } else {
    return true;
  }
  return false;
}

// Keeps the root's type and its last "version" and "message" members.
class StatusEvents {
 public:
  void begin_value(const ValueStart& value) {
    const Member member = std::exchange(next_member_, Member::None);
    if (is_at_root_) {
      is_at_root_ = false;
      is_object_ = value.type == ValueType::Object;
    }
    if (member == Member::Version) {
      version_ = std::nullopt;
      if (value.type == ValueType::String) version_ = parse_version(*value.text);
      if (value.type == ValueType::Number) version_ = version_of(*value.number);
    } else if (member == Member::Message) {
      message_.clear();
      if (value.type == ValueType::String) message_ = std::move(*value.text);
    }
  }
  void enter() { ++depth_; }
  void leave() { --depth_; }
  void key(const std::string& name) {
    if (depth_ != 1) return;
    if (name == "version") next_member_ = Member::Version;
    if (name == "message") next_member_ = Member::Message;
  }

  bool is_object() const { return is_object_; }
  const std::optional<VersionParts>& version() const { return version_; }
  const std::string& message() const { return message_; }

 private:
  enum class Member { None, Version, Message };

  // Returns the parts of a JSON number "version": an integer as written, a
  // fraction in its shortest round-trip decimal form (1.10 reads as 1.1);
  // empty for a negative or non-finite number.
  static std::optional<VersionParts> version_of(const JsonNumber& number) {
    std::array<char, 400> buffer{};
    std::to_chars_result result{};
    switch (number.kind) {
      case JsonNumber::Kind::Negative:
        return std::nullopt;
      case JsonNumber::Kind::Unsigned:
        result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number.whole);
        break;
      case JsonNumber::Kind::Fraction:
        if (!std::isfinite(number.fraction) || number.fraction < 0) return std::nullopt;
        result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number.fraction,
                               std::chars_format::fixed);
        break;
    }
    if (result.ec != std::errc{}) return std::nullopt;
    return parse_version(std::string_view(buffer.data(), result.ptr));
  }

  Member next_member_ = Member::None;
  bool is_at_root_ = true;
  bool is_object_ = false;
  std::size_t depth_ = 0;
  std::optional<VersionParts> version_;
  std::string message_;
};

}  // namespace

FeedReading read_feed_document(std::string_view body) {
  FeedReading reading;
  FeedEvents events;
  if (!read_events(body, events)) {
    reading.failure = FeedFailure::Connection;
    reading.description = not_json_description;
    return reading;
  }
  reading.failure = FeedFailure::Data;
  if (!has_current_object(events, reading.description)) return reading;

  for (std::size_t i = 0; i < feed_instruments.size(); ++i) {
    const Instrument& instrument = feed_instruments[i];
    const std::string* const text = find_price_text(events, i, reading.description);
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
        } else if (i == gram18_index) {
          reading.prices.gram18_price = *value;
        } else if (i == dollar_index) {
          reading.prices.dollar_price = *value;
        }
      }
      is_read = value.has_value();
    }
    if (!is_read) {
      reading.description =
          around(unreadable_price_description, instrument.key) + quote_for_description(*text);
      return reading;
    }
  }
  reading.failure = FeedFailure::None;
  reading.description.clear();
  return reading;
}

std::optional<std::int64_t> read_gram18_price(std::string_view body) {
  FeedEvents events;
  if (!read_events(body, events)) return std::nullopt;
  std::string ignored;
  if (!has_current_object(events, ignored)) return std::nullopt;
  const std::string* const text = find_price_text(events, gram18_index, ignored);
  if (text == nullptr) return std::nullopt;
  return read_whole_number(*text);
}

std::string read_status_notice(std::string_view body, std::string_view own_version) {
  if (!utf8::is_valid(body)) return {};
  StatusEvents events;
  if (!read_events(body, events) || !events.is_object()) return {};
  const std::optional<VersionParts> own = parse_version(own_version);
  if (!events.version() || !own) return {};
  if (compare_versions(*events.version(), *own) > 0) return std::string(update_notice);
  return without_bidi_controls(events.message());
}

}  // namespace tovrel::core
