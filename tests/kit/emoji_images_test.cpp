/*
 * Tests two helpers. emoji_length_at measures how many code points of drawn text, starting at a
 * position, make up one of the program's emoji; a U+FE0F variation selector on either side of the
 * sign is counted with it. emoji_photo makes a Tk photo of such an emoji at a given height and
 * returns the same image name when asked again for the same emoji and height. The photo tests make
 * a fresh RootWindow for each test, so they have a Tcl interpreter. They read the photo back
 * through Tk's "image", "get" and "transparency get" commands.
 */
#include "kit/win32/emoji_images.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kit/root_window.h"
#include "kit/tcl_call.h"

namespace tovrel::kit::detail {
namespace {

// Positions in drawn (visual-order) text, where a right-to-left run puts a
// variation selector before its sign.
TEST(EmojiLengthAt, DelimitsTheProgramsEmojiInDrawnText) {
  struct Case {
    const char* name;
    std::u32string_view drawn;
    std::size_t position;
    std::size_t expected;
  };
  // A selector followed by a sign is measured together with that following sign. So in two
  // reversed pairs, position 2 covers positions 2 and 3, not the sign at 1. A lone selector, a
  // sign the program does not use, and a position at or past the end all give 0.
  const Case cases[] = {
      {"selector after its sign", U"\u2600\uFE0F \u0631\u0648\u0634\u0646", 0, 2},
      {"selector before its sign", U"\u0646\u0634\u0648\u0631 \uFE0F\u2600", 5, 2},
      {"sign without a selector", U"\u2600", 0, 1},
      {"first of two adjacent", U"\U0001F7E2\U0001F7E2", 0, 1},
      {"second of two adjacent", U"\U0001F7E2\U0001F7E2", 1, 1},
      {"first of two reversed pairs", U"\uFE0F\u2600\uFE0F\u2600", 0, 2},
      {"second of two reversed pairs", U"\uFE0F\u2600\uFE0F\u2600", 2, 2},
      {"Persian letter", U"\u0628 \U0001F4CA", 0, 0},
      {"space before an emoji", U"\u0628 \U0001F4CA", 1, 0},
      {"emoji after Persian", U"\u0628 \U0001F4CA", 2, 1},
      {"emoji the program does not use", U"\U0001F600", 0, 0},
      {"selector before a letter", U"\uFE0F\u0628", 0, 0},
      {"selector at the end", U"\u0628\uFE0F", 1, 0},
      {"at the end", U"\U0001F7E2", 1, 0},
      {"past the end", U"\U0001F7E2", 7, 0},
      {"empty text", U"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(emoji_length_at(c.drawn, c.position), c.expected);
  }
}

// The emoji of the program's texts, each a picture of its own.
TEST(EmojiLengthAt, KnowsEveryEmojiOfTheProgramsTexts) {
  for (const char32_t sign :
       U"\U0001FA99\U0001F319\u2600\U0001F3AF\U0001F4B0\U0001F4B2"
       U"\U0001F4C8\u23F0\u23F3\u274C\U0001F534\U0001F7E1\U0001F7E2"
       U"\U0001F4CA\U0001F195\U0001F4CC") {
    // The range-for over the string literal also visits its terminating null character, and the
    // loop stops there.
    if (sign == 0) break;
    // Names the failing sign by its hexadecimal code point, as U+ followed by hex digits.
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(sign));
    // Each sign alone, without a selector, must measure exactly one code point.
    EXPECT_EQ(emoji_length_at(std::u32string_view(&sign, 1), 0), 1u);
  }
}

// call runs a Tcl command in the fixture's root interpreter. pixel parses a photo's "R G B" answer
// at x, y into three ints.
class EmojiPhotoTest : public ::testing::Test {
 protected:
  std::string call(std::initializer_list<TclWord> words) { return tcl_call(root.interp(), words); }
  std::vector<int> pixel(const std::string& image, int x, int y) {
    std::istringstream values(call({image, "get", x, y}));
    std::vector<int> rgb(3);
    values >> rgb[0] >> rgb[1] >> rgb[2];
    return rgb;
  }
  RootWindow root;
};

// The red circle at 20 rows: 68 x 64 pictures keep their ratio (21.25
// columns), the middle is red, the corner clear.
TEST_F(EmojiPhotoTest, MakesAPhotoOfTheHeightAskedForOnce) {
  const std::string red = emoji_photo(root.interp(), U"\U0001F534", 20);
  ASSERT_FALSE(red.empty());
  EXPECT_EQ(call({"image", "type", red}), "photo");
  EXPECT_EQ(call({"image", "height", red}), "20");
  // The width keeps the 68:64 ratio: 20 * 68 / 64 = 21.25, which rounds to 21.
  EXPECT_EQ(call({"image", "width", red}), "21");
  const std::vector<int> middle = pixel(red, 10, 10);
  EXPECT_GT(middle[0], 200);
  EXPECT_LT(middle[1], 100);
  EXPECT_LT(middle[2], 100);
  // A result of 1 means the top-left pixel is fully transparent.
  EXPECT_EQ(call({red, "transparency", "get", 0, 0}), "1");

  // The same emoji at the same height returns the existing image name. A new height makes another
  // image, here 32 * 68 / 64 = 34 columns wide.
  EXPECT_EQ(emoji_photo(root.interp(), U"\U0001F534", 20), red);
  const std::string larger = emoji_photo(root.interp(), U"\U0001F534", 32);
  EXPECT_NE(larger, red);
  EXPECT_EQ(call({"image", "height", larger}), "32");
  EXPECT_EQ(call({"image", "width", larger}), "34");
}

// The selector on either side names the same picture as the sign alone.
TEST_F(EmojiPhotoTest, SelectorOnEitherSideGivesTheSamePhoto) {
  const std::string plain = emoji_photo(root.interp(), U"\u2600", 18);
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(emoji_photo(root.interp(), U"\u2600\uFE0F", 18), plain);
  EXPECT_EQ(emoji_photo(root.interp(), U"\uFE0F\u2600", 18), plain);
}

// Each case gets an empty name: an emoji outside the program's set, a letter, a lone selector, two
// emoji together (a photo holds one), empty text, or a height of zero.
TEST_F(EmojiPhotoTest, NoPhotoForOtherTextOrNoHeight) {
  EXPECT_EQ(emoji_photo(root.interp(), U"\U0001F600", 20), "");
  EXPECT_EQ(emoji_photo(root.interp(), U"\u0628", 20), "");
  EXPECT_EQ(emoji_photo(root.interp(), U"\uFE0F", 20), "");
  EXPECT_EQ(emoji_photo(root.interp(), U"\U0001F7E2\U0001F7E2", 20), "");
  EXPECT_EQ(emoji_photo(root.interp(), U"", 20), "");
  EXPECT_EQ(emoji_photo(root.interp(), U"\U0001F7E2", 0), "");
}

}  // namespace
}  // namespace tovrel::kit::detail
