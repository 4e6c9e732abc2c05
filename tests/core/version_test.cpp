/*
 * Checks that version text is read as dot-separated unsigned 64-bit whole numbers, and that two
 * versions compare part by part by number, with missing trailing parts counting as zero.
 */
#include "core/version.h"

#include <gtest/gtest.h>

namespace tovrel::core {
namespace {

TEST(ParseVersion, ReadsDottedWholeNumbers) {
  EXPECT_EQ(parse_version("1.4.2"), (VersionParts{1, 4, 2}));
  EXPECT_EQ(parse_version("2"), (VersionParts{2}));
  // Leading zeros are dropped, so "01.004.2" reads the same as "1.4.2".
  EXPECT_EQ(parse_version("01.004.2"), (VersionParts{1, 4, 2}));
  // UINT64_MAX is the largest part accepted; the next number up appears in the reject list below.
  EXPECT_EQ(parse_version("18446744073709551615"), (VersionParts{UINT64_MAX}));
}

TEST(ParseVersion, RejectsAnythingButDigitsAndDots) {
  // Each entry must fail: an empty part, a sign, surrounding spaces or a newline, a letter, a
  // comma, non-ASCII digits, or a part past UINT64_MAX.
  for (const char* text : {"", ".", "1.", ".1", "1..2", "1.4.2 ", " 1.4.2", "+1", "-1", "1.-4",
                           "1.4a", "v1.4", "1,4", "۱.۴.۲", "18446744073709551616", "1.4.2\n"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_version(text).has_value());
  }
}

TEST(CompareVersions, ComparesPartByPartPaddedWithZeros) {
  struct Case {
    VersionParts a;
    VersionParts b;
    std::strong_ordering order;
  };
  // The shorter side is padded with zeros: {1, 4} against {1, 4, 2} becomes 1.4.0 against 1.4.2,
  // and 0 < 2 gives less; {0} against {} is equal.
  const Case cases[] = {
      {{1, 4, 2}, {1, 4, 2}, std::strong_ordering::equal},
      {{1, 4, 3}, {1, 4, 2}, std::strong_ordering::greater},
      {{1, 5}, {1, 4, 2}, std::strong_ordering::greater},
      {{1, 10}, {1, 9, 9}, std::strong_ordering::greater},  // numeric, not textual
      {{2}, {1, 4, 2}, std::strong_ordering::greater},
      {{1, 4}, {1, 4, 2}, std::strong_ordering::less},
      {{1, 4, 2, 0, 0}, {1, 4, 2}, std::strong_ordering::equal},
      {{1, 4, 2, 0, 1}, {1, 4, 2}, std::strong_ordering::greater},
      {{0}, {}, std::strong_ordering::equal},
      {{UINT64_MAX}, {UINT64_MAX - 1, 9}, std::strong_ordering::greater},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.a) + " vs " + testing::PrintToString(c.b));
    EXPECT_EQ(compare_versions(c.a, c.b), c.order);
    // Swapping the arguments must reverse the order; 0 <=> order turns greater into less and
    // leaves equal as it is.
    EXPECT_EQ(compare_versions(c.b, c.a), 0 <=> c.order);
  }
}

}  // namespace
}  // namespace tovrel::core
