// Writes src/core/bidi_corrections.cpp: the code points whose bidi type in the
// FriBidi this is linked with differs from the bidi class that the Unicode
// Character Database gives them, with the class they should have. Debian 12's
// FriBidi 1.0.8 carries Unicode 10 tables, in which the symbols assigned since
// (U+1FA99 coin, U+1F7E1 yellow circle, ...) are unassigned and so count as
// strong left-to-right; current Unicode makes them neutral. It is run by hand
// when the Unicode data or FriBidi changes; the output is kept in the sources.
//
// Usage: make_bidi_corrections <DerivedBidiClass.txt> <unicode-version>
//   > src/core/bidi_corrections.cpp
// DerivedBidiClass.txt is the file of that name in the Unicode Character
// Database (extracted/); "# @missing:" lines give the defaults of the code
// points it does not list, as the file itself explains.
#include <fribidi.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char32_t code_point_count = 0x110000;

struct ClassName {
  std::string_view short_name;
  std::string_view long_name;
  FriBidiCharType type;
  std::string_view constant;  // as the generated source spells it
};

constexpr std::array<ClassName, 23> class_names{{
    {"L", "Left_To_Right", FRIBIDI_TYPE_LTR, "FRIBIDI_TYPE_LTR"},
    {"R", "Right_To_Left", FRIBIDI_TYPE_RTL, "FRIBIDI_TYPE_RTL"},
    {"AL", "Arabic_Letter", FRIBIDI_TYPE_AL, "FRIBIDI_TYPE_AL"},
    {"EN", "European_Number", FRIBIDI_TYPE_EN, "FRIBIDI_TYPE_EN"},
    {"ES", "European_Separator", FRIBIDI_TYPE_ES, "FRIBIDI_TYPE_ES"},
    {"ET", "European_Terminator", FRIBIDI_TYPE_ET, "FRIBIDI_TYPE_ET"},
    {"AN", "Arabic_Number", FRIBIDI_TYPE_AN, "FRIBIDI_TYPE_AN"},
    {"CS", "Common_Separator", FRIBIDI_TYPE_CS, "FRIBIDI_TYPE_CS"},
    {"NSM", "Nonspacing_Mark", FRIBIDI_TYPE_NSM, "FRIBIDI_TYPE_NSM"},
    {"BN", "Boundary_Neutral", FRIBIDI_TYPE_BN, "FRIBIDI_TYPE_BN"},
    {"B", "Paragraph_Separator", FRIBIDI_TYPE_BS, "FRIBIDI_TYPE_BS"},
    {"S", "Segment_Separator", FRIBIDI_TYPE_SS, "FRIBIDI_TYPE_SS"},
    {"WS", "White_Space", FRIBIDI_TYPE_WS, "FRIBIDI_TYPE_WS"},
    {"ON", "Other_Neutral", FRIBIDI_TYPE_ON, "FRIBIDI_TYPE_ON"},
    {"LRE", "Left_To_Right_Embedding", FRIBIDI_TYPE_LRE, "FRIBIDI_TYPE_LRE"},
    {"LRO", "Left_To_Right_Override", FRIBIDI_TYPE_LRO, "FRIBIDI_TYPE_LRO"},
    {"RLE", "Right_To_Left_Embedding", FRIBIDI_TYPE_RLE, "FRIBIDI_TYPE_RLE"},
    {"RLO", "Right_To_Left_Override", FRIBIDI_TYPE_RLO, "FRIBIDI_TYPE_RLO"},
    {"PDF", "Pop_Directional_Format", FRIBIDI_TYPE_PDF, "FRIBIDI_TYPE_PDF"},
    {"LRI", "Left_To_Right_Isolate", FRIBIDI_TYPE_LRI, "FRIBIDI_TYPE_LRI"},
    {"RLI", "Right_To_Left_Isolate", FRIBIDI_TYPE_RLI, "FRIBIDI_TYPE_RLI"},
    {"FSI", "First_Strong_Isolate", FRIBIDI_TYPE_FSI, "FRIBIDI_TYPE_FSI"},
    {"PDI", "Pop_Directional_Isolate", FRIBIDI_TYPE_PDI, "FRIBIDI_TYPE_PDI"},
}};

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

const ClassName* find_class(std::string_view name) {
  for (const ClassName& entry : class_names) {
    if (entry.short_name == name || entry.long_name == name) return &entry;
  }
  return nullptr;
}

// Reads "XXXX" or "XXXX..YYYY ; Class" (the part before any '#').
bool read_range(std::string_view fields, char32_t& first, char32_t& last, const ClassName*& type) {
  const auto semicolon = fields.find(';');
  if (semicolon == std::string_view::npos) return false;
  const std::string range(trim(fields.substr(0, semicolon)));
  type = find_class(trim(fields.substr(semicolon + 1)));
  if (type == nullptr) return false;
  const auto dots = range.find("..");
  try {
    first = static_cast<char32_t>(std::stoul(range.substr(0, dots), nullptr, 16));
    last = dots == std::string::npos
               ? first
               : static_cast<char32_t>(std::stoul(range.substr(dots + 2), nullptr, 16));
  } catch (...) {
    return false;
  }
  return first <= last && last < code_point_count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_bidi_corrections <DerivedBidiClass.txt> <unicode-version>\n");
    return 2;
  }
  std::ifstream input(argv[1]);
  if (!input) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  // The file's "@missing" defaults first, then the listed classes over them.
  std::vector<const ClassName*> unicode(code_point_count, nullptr);
  std::string line;
  std::vector<std::string> listed;
  while (std::getline(input, line)) {
    constexpr std::string_view missing = "# @missing:";
    char32_t first = 0;
    char32_t last = 0;
    const ClassName* type = nullptr;
    if (line.starts_with(missing)) {
      if (!read_range(std::string_view(line).substr(missing.size()), first, last, type)) continue;
      for (char32_t c = first; c <= last; ++c) unicode[c] = type;
    } else if (!line.empty() && line[0] != '#') {
      listed.push_back(line.substr(0, line.find('#')));
    }
  }
  for (const std::string& fields : listed) {
    char32_t first = 0;
    char32_t last = 0;
    const ClassName* type = nullptr;
    if (!read_range(fields, first, last, type)) {
      std::fprintf(stderr, "unreadable line: %s\n", fields.c_str());
      return 1;
    }
    for (char32_t c = first; c <= last; ++c) unicode[c] = type;
  }

  struct Range {
    char32_t first;
    char32_t last;
    const ClassName* type;
  };
  std::vector<Range> ranges;
  for (char32_t c = 0; c < code_point_count; ++c) {
    const ClassName* wanted = unicode[c];
    if (wanted == nullptr) {
      std::fprintf(stderr, "no class for U+%04X\n", static_cast<unsigned>(c));
      return 1;
    }
    if (fribidi_get_bidi_type(c) == wanted->type) continue;
    if (!ranges.empty() && ranges.back().last + 1 == c && ranges.back().type == wanted) {
      ranges.back().last = c;
    } else {
      ranges.push_back({c, c, wanted});
    }
  }

  std::ostringstream out;
  out << "// Generated by tools/make_bidi_corrections from DerivedBidiClass.txt of Unicode\n"
      << "// " << argv[2] << ", against FriBidi " << FRIBIDI_VERSION << " (Unicode "
      << fribidi_unicode_version << "). Do not edit: run the tool again.\n"
      << "#include \"core/bidi_corrections.h\"\n\n"
      << "namespace tovrel::core::detail {\n\n"
      << "namespace {\n\n"
      << "// clang-format off\n"
      << "constexpr BidiCorrection corrections[] = {\n";
  for (const Range& range : ranges) {
    char entry[96];
    std::snprintf(entry, sizeof entry, "    {0x%05X, 0x%05X, %s},\n",
                  static_cast<unsigned>(range.first), static_cast<unsigned>(range.last),
                  std::string(range.type->constant).c_str());
    out << entry;
  }
  out << "};\n"
      << "// clang-format on\n\n"
      << "}  // namespace\n\n"
      << "std::span<const BidiCorrection> bidi_corrections() { return corrections; }\n\n"
      << "}  // namespace tovrel::core::detail\n";
  std::cout << out.str();
  return 0;
}
