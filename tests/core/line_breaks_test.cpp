#include "core/line_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovrel::core {
namespace {

using Lines = std::vector<std::string>;

// A line fits when it has at most `width` bytes (the texts here are ASCII
// and Persian letters of two bytes each).
std::vector<std::string> break_at(std::string_view text, std::size_t width) {
  return break_lines(text, [width](const std::string& line) { return line.size() <= width; });
}

TEST(BreakLines, FillsEachLineWithTheWordsThatFit) {
  struct Case {
    const char* name;
    const char* text;
    std::size_t width;
    Lines lines;
  };
  const Case cases[] = {
      {"empty text", "", 10, {""}},
      {"one word", "word", 10, {"word"}},
      {"all fit", "aa bb cc", 8, {"aa bb cc"}},
      // "aa bb" is 5 wide; "aa bb cc" would be 8.
      {"cut before the word that overflows", "aa bb cc", 7, {"aa bb", "cc"}},
      {"exactly the width", "aa bb", 5, {"aa bb"}},
      {"each word alone", "aa bb cc", 3, {"aa", "bb", "cc"}},
      {"a long word alone on its line", "a verylongword b", 4, {"a", "verylongword", "b"}},
      {"paragraphs start new lines", "aa\nbb cc", 10, {"aa", "bb cc"}},
      {"empty paragraph", "aa\n\nbb", 10, {"aa", "", "bb"}},
      {"trailing line feed", "aa\n", 10, {"aa", ""}},
      // The spaces at a cut go; spaces inside a line stay.
      {"double space inside a line", "a  b", 10, {"a  b"}},
      // Persian letters are two bytes: "سکه امامی" is 6 + 1 + 10 bytes.
      {"Persian words", "سکه امامی", 16, {"سکه", "امامی"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(break_at(c.text, c.width), c.lines);
  }
}

TEST(BreakLines, AsksOnlyAboutLinesOfMoreThanOneWord) {
  std::vector<std::string> asked;
  const Lines lines = break_lines("one two\nthree", [&](const std::string& line) {
    asked.push_back(line);
    return false;
  });
  EXPECT_EQ(lines, (Lines{"one", "two", "three"}));
  EXPECT_EQ(asked, (std::vector<std::string>{"one two"}));
}

}  // namespace
}  // namespace tovrel::core
