// JSON bodies of a chosen size in the shapes a hostile or merely large peer
// may serve: for the readers' tests and benchmarks.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tovrel::testing {

enum class DocumentShape {
  RealisticFeed,  // `current` with many instruments of the public feed's form
  EmptyObjects,   // [{},{},…]
  EmptyArrays,    // [[],[],…]
  DeepNesting,    // an array of arrays nested 512 deep in all, repeated
  LongString,     // one string value
};

inline constexpr std::array<DocumentShape, 5> all_document_shapes{
    DocumentShape::RealisticFeed, DocumentShape::EmptyObjects, DocumentShape::EmptyArrays,
    DocumentShape::DeepNesting, DocumentShape::LongString};

inline const char* name_of(DocumentShape shape) {
  switch (shape) {
    case DocumentShape::RealisticFeed:
      return "realistic feed";
    case DocumentShape::EmptyObjects:
      return "[{},...]";
    case DocumentShape::EmptyArrays:
      return "[[],...]";
    case DocumentShape::DeepNesting:
      return "nesting at the limit";
    case DocumentShape::LongString:
      return "one long string";
  }
  return "?";
}

// Returns a valid JSON document of `shape`, at least `bytes` long.
inline std::string document_of_shape(DocumentShape shape, std::size_t bytes) {
  std::string body;
  body.reserve(bytes + 4096);
  const auto repeat_in_array = [&](std::string_view element) {
    body = "[";
    body += element;
    while (body.size() < bytes) {
      body += ',';
      body += element;
    }
    body += ']';
  };
  switch (shape) {
    case DocumentShape::RealisticFeed: {
      body = R"({"last": [], "current": {)";
      for (int i = 0; body.size() < bytes; ++i) {
        body += R"("instrument_)" + std::to_string(i) +
                R"(": {"p": "1,899,900,000", "h": "1,905,000,000", "l": "1,890,000,000", )"
                R"("d": "5,000,000", "dp": 0.26, "dt": "high", "t": "۱۲:۳۰:۱۵", )"
                R"("t_en": "12:30:15", "t-g": "12:30:15", "ts": "2026-12-17 12:30:15"}, )";
      }
      body += R"("retail_sekee": {"p": "1,899,900,000"}, "retail_sekeb": {"p": "1,850,000,000"}, )"
              R"("retail_nim": {"p": "1,020,000,000"}, "retail_rob": {"p": "612,000,000"}, )"
              R"("retail_gerami": {"p": "295,000,000"}, "tgju_gold_irg18": {"p": "197671000"}, )"
              R"("price_dollar_rl": {"p": "1,025,000"}, "ons": {"p": "2,650.45"}}})";
      break;
    }
    case DocumentShape::EmptyObjects:
      repeat_in_array("{}");
      break;
    case DocumentShape::EmptyArrays:
      repeat_in_array("[]");
      break;
    case DocumentShape::DeepNesting:
      repeat_in_array(std::string(511, '[') + std::string(511, ']'));
      break;
    case DocumentShape::LongString:
      body = R"({"message": ")" + std::string(bytes, 'x') + R"("})";
      break;
  }
  return body;
}

}  // namespace tovrel::testing
