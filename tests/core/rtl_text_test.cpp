#include "core/rtl_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/utf8.h"

namespace tovrel::core {
namespace {

// Expected visual forms are written with the Arabic presentation forms
// spelled out: FEEA heh final, FB91 keheh medial, FEB3 seen initial, and so on.
struct VisualCase {
  const char* name;
  const char* logical;
  const char* visual;
};

constexpr VisualCase visual_cases[] = {
    {"ascii unchanged", "hello world 12,500", "hello world 12,500"},
    // The first character shown is the final form of the last letter.
    {"one word", "سکه", "\uFEEA\uFB91\uFEB3"},
    {"emoji ends the line on the right", "🎯 انتخاب نوع سکه",
     "\uFEEA\uFB91\uFEB3 \uFEC9\uFEEE\uFEE7 \uFE8F\uFE8E\uFEA8\uFE98\uFEE7\uFE8D 🎯"},
    // ZWNJ: teh takes its final form (FE96, not medial FE98) and heh its
    // initial form (FEEB), the two stay apart.
    {"zero-width non-joiner", "قیمت\u200cها", "\uFE8E\uFEEB\u200C\uFE96\uFEE4\uFBFF\uFED7"},
    {"number keeps left-to-right order", "ضریب سکه امامی به آبشده: 9.76",
     "9.76 :\uFEE9\uFEAA\uFEB8\uFE91\uFE81 \uFEEA\uFE91 \uFBFD\uFEE3\uFE8E\uFEE3\uFE8D \uFEEA\uFB91\uFEB3 "
     "\uFE90\uFBFE\uFEAE\uFEBF"},
    // The closing bracket, now leftmost, is mirrored to "(".
    {"brackets mirrored", "قیمت سکه (تومان)",
     "(\uFEE5\uFE8E\uFEE3\uFEEE\uFE97) \uFEEA\uFB91\uFEB3 \uFE96\uFEE4\uFBFF\uFED7"},
    // Lam and alef join into one ligature; the filler FriBidi leaves is gone.
    {"lam-alef ligature", "سلام", "\uFEE1\uFEFC\uFEB3"},
    {"left-to-right paragraph", "Price: سکه", "Price: \uFEEA\uFB91\uFEB3"},
    {"line by line", "سکه\nhello\n\nسلام\n", "\uFEEA\uFB91\uFEB3\nhello\n\n\uFEE1\uFEFC\uFEB3\n"},
    {"ill-formed bytes",
     "a\xff"
     "b \xd8",
     "a\uFFFDb \uFFFD"},
    {"empty", "", ""},
};

TEST(VisualOrder, ReordersAndShapesEachLine) {
  for (const VisualCase& c : visual_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(visual_order(c.logical), c.visual);
  }
}

TEST(VisualOrder, ResultLineKeepsPriceAndEmojiInPlace) {
  const std::string visual = visual_order("📌 قیمت واقعی: 103,551,803 تومان");
  EXPECT_TRUE(visual.starts_with("\uFEE5\uFE8E\uFEE3"));  // "تومان" starts from its final noon
  EXPECT_NE(visual.find(" 103,551,803 "), std::string::npos);
  EXPECT_TRUE(visual.ends_with(" 📌"));
}

// Arbitrary bytes must come out as well-formed UTF-8 with the same lines.
TEST(VisualOrder, AnyBytesGiveWellFormedText) {
  std::mt19937 generator(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 200; ++round) {
    std::string logical(static_cast<std::size_t>(round * 7), '\0');
    for (char& c : logical) c = static_cast<char>(byte(generator));
    const std::string visual = visual_order(logical);
    ASSERT_TRUE(utf8::is_valid(visual));
    EXPECT_EQ(std::count(visual.begin(), visual.end(), '\n'),
              std::count(logical.begin(), logical.end(), '\n'));
  }
}

}  // namespace
}  // namespace tovrel::core
