#include "core/rtl_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "core/bidi_corrections.h"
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
    // A right-to-left letter makes the line right to left, whatever comes first.
    {"Latin word first", "Price: سکه", "\uFEEA\uFB91\uFEB3 :Price"},
    {"digits first", "12 سکه", "\uFEEA\uFB91\uFEB3 12"},
    {"no right-to-left letter", "☀\uFE0F day: 12", "☀\uFE0F day: 12"},
    {"emoji newer than FriBidi's tables first", "🪙 ok", "🪙 ok"},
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

// Every text the window can show, as the window shows it. Presentation forms
// are spelled out; a line is written left to right as it is drawn, so a
// Persian line's leading emoji stands at the end. The joining forms were
// checked against the letters' joining classes (dual- or right-joining) and
// the word order by reading each line from the right.
struct WindowText {
  const char* where;
  const char* logical;
  const char* visual;
};

constexpr WindowText window_texts[] = {
    {"title_label", "🪙 محاسبه حباب سکه طلا",
     "\uFEFC\uFEC3 \uFEEA\uFB91\uFEB3 \uFE8F\uFE8E\uFE92\uFEA3 \uFEEA\uFE92\uFEB3\uFE8E\uFEA4\uFEE3 🪙"},
    {"theme button dark", "🌙", "🌙"},
    {"theme button light", "☀\uFE0F", "\u2600\uFE0F"},
    {"coin choice caption", "🎯 انتخاب نوع سکه",
     "\uFEEA\uFB91\uFEB3 \uFEC9\uFEEE\uFEE7 \uFE8F\uFE8E\uFEA8\uFE98\uFEE7\uFE8D 🎯"},
    {"coin Emami", "سکه امامی", "\uFBFD\uFEE3\uFE8E\uFEE3\uFE8D \uFEEA\uFB91\uFEB3"},
    {"coin Bahar Azadi", "سکه بهار آزادی",
     "\uFBFC\uFEA9\uFE8D\uFEAF\uFE81 \uFEAD\uFE8E\uFEEC\uFE91 \uFEEA\uFB91\uFEB3"},
    {"half coin", "نیم سکه", "\uFEEA\uFB91\uFEB3 \uFEE2\uFBFF\uFEE7"},
    {"quarter coin", "ربع سکه", "\uFEEA\uFB91\uFEB3 \uFECA\uFE91\uFEAD"},
    {"gram coin", "سکه گرمی", "\uFBFD\uFEE3\uFEAE\uFB94 \uFEEA\uFB91\uFEB3"},
    {"prices caption", "💰 قیمت\u200Cهای لحظه\u200Cای",
     "\uFBFC\uFE8D\u200C\uFEEA\uFEC8\uFEA4\uFEDF \uFBFC\uFE8E\uFEEB\u200C\uFE96\uFEE4\uFBFF\uFED7 💰"},
    {"coin price caption", "قیمت سکه (تومان)",
     "(\uFEE5\uFE8E\uFEE3\uFEEE\uFE97) \uFEEA\uFB91\uFEB3 \uFE96\uFEE4\uFBFF\uFED7"},
    {"ounce caption", "🪙 انس ($)", "($) \uFEB2\uFEE7\uFE8D 🪙"},
    {"dollar caption", "💲دلار", "\uFEAD\uFEFB\uFEA9💲"},
    {"calculate button", "\uFFFD محاسبه حباب",
     "\uFE8F\uFE8E\uFE92\uFEA3 \uFEEA\uFE92\uFEB3\uFE8E\uFEA4\uFEE3 \uFFFD"},
    {"get rates button", "\uFFFD دریافت قیمت لحظه\u200Cای",
     "\uFBFC\uFE8D\u200C\uFEEA\uFEC8\uFEA4\uFEDF \uFE96\uFEE4\uFBFF\uFED7 \uFE96\uFED3\uFE8E\uFBFE\uFEAD\uFEA9 \uFFFD"},
    {"result caption", "📈 نتیجه محاسبه",
     "\uFEEA\uFE92\uFEB3\uFE8E\uFEA4\uFEE3 \uFEEA\uFEA0\uFBFF\uFE98\uFEE7 📈"},
    {"red verdict", "🔴 حباب بالا - پیشنهاد فروش",
     "\uFEB5\uFEED\uFEAE\uFED3 \uFEA9\uFE8E\uFEEC\uFEE8\uFEB8\uFBFF\uFB58 - \uFEFB\uFE8E\uFE91 \uFE8F\uFE8E\uFE92\uFEA3 🔴"},
    {"yellow verdict", "🟡 حباب متعادل",
     "\uFEDD\uFEA9\uFE8E\uFECC\uFE98\uFEE3 \uFE8F\uFE8E\uFE92\uFEA3 🟡"},
    {"green verdict", "🟢 قیمت مناسب",
     "\uFE90\uFEB3\uFE8E\uFEE8\uFEE3 \uFE96\uFEE4\uFBFF\uFED7 🟢"},
    {"double green verdict", "🟢🟢 فرصت خرید عالی",
     "\uFBFD\uFEDF\uFE8E\uFECB \uFEAA\uFBFE\uFEAE\uFEA7 \uFE96\uFEBB\uFEAE\uFED3 🟢🟢"},
    {"real price line", "📌 قیمت واقعی: 103,551,803 تومان",
     "\uFEE5\uFE8E\uFEE3\uFEEE\uFE97 103,551,803 :\uFBFD\uFECC\uFED7\uFE8D\uFEED \uFE96\uFEE4\uFBFF\uFED7 📌"},
    {"bubble line", "💰 حباب قیمتی: -3,551,803 تومان",
     "\uFEE5\uFE8E\uFEE3\uFEEE\uFE97 3,551,803- :\uFBFD\uFE98\uFEE4\uFBFF\uFED7 \uFE8F\uFE8E\uFE92\uFEA3 💰"},
    {"percent line", "📊 درصد حباب: +6.23%",
     "%6.23+ :\uFE8F\uFE8E\uFE92\uFEA3 \uFEAA\uFEBB\uFEAD\uFEA9 📊"},
    {"negative percent line", "📊 درصد حباب: -3.43%",
     "%3.43- :\uFE8F\uFE8E\uFE92\uFEA3 \uFEAA\uFEBB\uFEAD\uFEA9 📊"},
    {"gauge status", "حباب کم          ضریب سکه امامی به آبشده: 9.76          حباب زیاد",
     "\uFEA9\uFE8E\uFBFE\uFEAF \uFE8F\uFE8E\uFE92\uFEA3          9.76 :\uFEE9\uFEAA\uFEB8\uFE91\uFE81 \uFEEA\uFE91 \uFBFD\uFEE3\uFE8E\uFEE3\uFE8D \uFEEA\uFB91\uFEB3 \uFE90\uFBFE\uFEAE\uFEBF          \uFEE2\uFB90 \uFE8F\uFE8E\uFE92\uFEA3"},
    {"never updated", "⏰ آخرین بروزرسانی: دریافت نشده",
     "\uFEE9\uFEAA\uFEB8\uFEE7 \uFE96\uFED3\uFE8E\uFBFE\uFEAD\uFEA9 :\uFBFD\uFEE7\uFE8E\uFEB3\uFEAD\uFEAF\uFEED\uFEAE\uFE91 \uFEE6\uFBFE\uFEAE\uFEA7\uFE81 \u23F0"},
    {"reading", "⏳ در حال دریافت اطلاعات ⏳",
     "\u23F3 \uFE95\uFE8E\uFECB\uFEFC\uFEC3\uFE8D \uFE96\uFED3\uFE8E\uFBFE\uFEAD\uFEA9 \uFEDD\uFE8E\uFEA3 \uFEAD\uFEA9 \u23F3"},
    {"updated", "⏰ آخرین بروزرسانی قیمت: 09:05",
     "09:05 :\uFE96\uFEE4\uFBFF\uFED7 \uFBFD\uFEE7\uFE8E\uFEB3\uFEAD\uFEAF\uFEED\uFEAE\uFE91 \uFEE6\uFBFE\uFEAE\uFEA7\uFE81 \u23F0"},
    {"connection failed line", "❌ خطا در اتصال به اینترنت",
     "\uFE96\uFEE7\uFEAE\uFE98\uFEE8\uFBFE\uFE8D \uFEEA\uFE91 \uFEDD\uFE8E\uFEBC\uFE97\uFE8D \uFEAD\uFEA9 \uFE8E\uFEC4\uFEA7 \u274C"},
    {"data failed line", "❌ خطا در دریافت اطلاعات",
     "\uFE95\uFE8E\uFECB\uFEFC\uFEC3\uFE8D \uFE96\uFED3\uFE8E\uFBFE\uFEAD\uFEA9 \uFEAD\uFEA9 \uFE8E\uFEC4\uFEA7 \u274C"},
    {"credit line", "طراحی و توسعه: Kestanor | نسخه 1.4.2",
     "1.4.2 \uFEEA\uFEA8\uFEB4\uFEE7 | Kestanor :\uFEEA\uFECC\uFEB3\uFEEE\uFE97 \uFEED \uFBFD\uFEA3\uFE8D\uFEAE\uFEC3"},
    {"update notice", "🆕 نسخه جدیدی از برنامه موجود است. لطفاً برنامه را به\u200Cروز کنید 🆕",
     "🆕 \uFEAA\uFBFF\uFEE8\uFB90 \uFEAF\uFEED\uFEAD\u200C\uFEEA\uFE91 \uFE8D\uFEAD \uFEEA\uFEE3\uFE8E\uFEE7\uFEAE\uFE91 \uFE8E\u064B\uFED4\uFEC4\uFEDF .\uFE96\uFEB3\uFE8D \uFEA9\uFEEE\uFE9F\uFEEE\uFEE3 \uFEEA\uFEE3\uFE8E\uFEE7\uFEAE\uFE91 \uFEAF\uFE8D \uFBFC\uFEAA\uFBFE\uFEAA\uFE9F \uFEEA\uFEA8\uFEB4\uFEE7 🆕"},
    {"message title", "خطا", "\uFE8E\uFEC4\uFEA7"},
    {"connection message 1", "مشکلی در اتصال به اینترنت وجود دارد.",
     ".\uFEA9\uFEAD\uFE8D\uFEA9 \uFEA9\uFEEE\uFE9F\uFEED \uFE96\uFEE7\uFEAE\uFE98\uFEE8\uFBFE\uFE8D \uFEEA\uFE91 \uFEDD\uFE8E\uFEBC\uFE97\uFE8D \uFEAD\uFEA9 \uFBFD\uFEE0\uFB91\uFEB8\uFEE3"},
    {"connection message 2", "می\u200Cتوانید مقادیر را به صورت دستی وارد نمایید.",
     ".\uFEAA\uFBFF\uFBFE\uFE8E\uFEE4\uFEE7 \uFEA9\uFEAD\uFE8D\uFEED \uFBFD\uFE98\uFEB3\uFEA9 \uFE95\uFEAD\uFEEE\uFEBB \uFEEA\uFE91 \uFE8D\uFEAD \uFEAE\uFBFE\uFEA9\uFE8E\uFED8\uFEE3 \uFEAA\uFBFF\uFEE7\uFE8D\uFEEE\uFE97\u200C\uFBFD\uFEE3"},
    {"data message head", "مشکلی در دریافت قیمت\u200Cها وجود دارد",
     "\uFEA9\uFEAD\uFE8D\uFEA9 \uFEA9\uFEEE\uFE9F\uFEED \uFE8E\uFEEB\u200C\uFE96\uFEE4\uFBFF\uFED7 \uFE96\uFED3\uFE8E\uFBFE\uFEAD\uFEA9 \uFEAD\uFEA9 \uFBFD\uFEE0\uFB91\uFEB8\uFEE3"},
    {"missing instrument", "قیمت retail_sekee در سند نیست",
     "\uFE96\uFEB4\uFBFF\uFEE7 \uFEAA\uFEE8\uFEB3 \uFEAD\uFEA9 retail_sekee \uFE96\uFEE4\uFBFF\uFED7"},
    {"zero gram price", "تقسیم بر صفر: قیمت گرم ۱۸ عیار صفر است",
     "\uFE96\uFEB3\uFE8D \uFEAE\uFED4\uFEBB \uFEAD\uFE8E\uFBFF\uFECB \u06F1\u06F8 \uFEE1\uFEAE\uFB94 \uFE96\uFEE4\uFBFF\uFED7 :\uFEAE\uFED4\uFEBB \uFEAE\uFE91 \uFEE2\uFBFF\uFEB4\uFED8\uFE97"},
    {"not a number message", "لطفا مقادیر را به صورت عددی وارد نمایید.",
     ".\uFEAA\uFBFF\uFBFE\uFE8E\uFEE4\uFEE7 \uFEA9\uFEAD\uFE8D\uFEED \uFBFC\uFEA9\uFEAA\uFECB \uFE95\uFEAD\uFEEE\uFEBB \uFEEA\uFE91 \uFE8D\uFEAD \uFEAE\uFBFE\uFEA9\uFE8E\uFED8\uFEE3 \uFE8E\uFED4\uFEC4\uFEDF"},
    {"calculation failure head", "خطا در محاسبات",
     "\uFE95\uFE8E\uFE92\uFEB3\uFE8E\uFEA4\uFEE3 \uFEAD\uFEA9 \uFE8E\uFEC4\uFEA7"},
    {"calculation failure", "float division by zero", "float division by zero"},
    {"message box button", "تأیید", "\uFEAA\uFBFF\uFBFE\uFE84\uFE97"},
    {"unreadable price", "قیمت retail_nim خوانا نیست: \"1,234.0\"",
     "\"1,234.0\" :\uFE96\uFEB4\uFBFF\uFEE7 \uFE8E\uFEE7\uFE8D\uFEEE\uFEA7 retail_nim \uFE96\uFEE4\uFBFF\uFED7"},
};

TEST(VisualOrder, EveryTextOfTheWindowReadsRightToLeft) {
  for (const WindowText& text : window_texts) {
    SCOPED_TRACE(text.where);
    EXPECT_EQ(visual_order(text.logical), text.visual);
  }
}

TEST(VisualOrder, ResultLineKeepsPriceAndEmojiInPlace) {
  const std::string visual = visual_order("📌 قیمت واقعی: 103,551,803 تومان");
  EXPECT_TRUE(visual.starts_with("\uFEE5\uFE8E\uFEE3"));  // "تومان" starts from its final noon
  EXPECT_NE(visual.find(" 103,551,803 "), std::string::npos);
  EXPECT_TRUE(visual.ends_with(" 📌"));
}

TEST(BidiCorrections, MakeNewerSymbolsNeutral) {
  const auto corrections = detail::bidi_corrections();
  ASSERT_FALSE(corrections.empty());
  for (std::size_t i = 0; i < corrections.size(); ++i) {
    EXPECT_LE(corrections[i].first, corrections[i].last);
    if (i > 0) {
      EXPECT_LT(corrections[i - 1].last, corrections[i].first);
    }
  }
  const auto type_of = [&](char32_t c) -> std::optional<FriBidiCharType> {
    for (const auto& range : corrections) {
      if (c >= range.first && c <= range.last) return range.type;
    }
    return std::nullopt;
  };
  // Coin, yellow and green circle: Other_Neutral in current Unicode,
  // unassigned (so left to right) in FriBidi 1.0.8's Unicode 10.
  for (const char32_t symbol : {U'\U0001FA99', U'\U0001F7E1', U'\U0001F7E2'}) {
    EXPECT_EQ(type_of(symbol), FRIBIDI_TYPE_ON) << std::hex << static_cast<unsigned>(symbol);
  }
  // What FriBidi already knows is left alone: Latin, Persian letters, the
  // red circle (Unicode 6) and the money bag.
  for (const char32_t known : {U'a', U'\u06CC', U'\U0001F534', U'\U0001F4B0'}) {
    EXPECT_EQ(type_of(known), std::nullopt) << std::hex << static_cast<unsigned>(known);
  }
}

TEST(VisualOrder, NonJoinersCanBeLeftOut) {
  // The letters keep the forms the non-joiner gave them.
  EXPECT_EQ(visual_order("قیمت\u200cها", NonJoiners::Drop), "\uFE8E\uFEEB\uFE96\uFEE4\uFBFF\uFED7");
}

// Drawn characters [from, to) of a line, back to the logical text.
struct SelectionCase {
  const char* name;
  const char* logical;
  NonJoiners non_joiners;
  std::size_t from;
  std::size_t to;
  const char* selected;
};

constexpr SelectionCase selection_cases[] = {
    // "📌 قیمت واقعی: 103,551,803 تومان" is drawn "ﻥﺎﻣﻮﺗ 103,551,803 :ﯽﻌﻗﺍﻭ ﺖﻤﯿﻗ 📌".
    {"whole line", "📌 قیمت واقعی: 103,551,803 تومان", NonJoiners::Keep, 0, 31,
     "📌 قیمت واقعی: 103,551,803 تومان"},
    {"the drawn right end", "📌 قیمت واقعی: 103,551,803 تومان", NonJoiners::Keep, 19, 31,
     "📌 قیمت واقعی"},
    {"the number", "📌 قیمت واقعی: 103,551,803 تومان", NonJoiners::Keep, 6, 17, "103,551,803"},
    {"the last word", "📌 قیمت واقعی: 103,551,803 تومان", NonJoiners::Keep, 0, 5, "تومان"},
    {"nothing", "📌 قیمت واقعی: 103,551,803 تومان", NonJoiners::Keep, 3, 3, ""},
    // "سلام" is drawn as three: meem, the lam-alef ligature, seen.
    {"ligature shows two letters", "سلام", NonJoiners::Keep, 1, 2, "لا"},
    // "قیمت\u200cها" drawn without its non-joiner: "ﺎﻫﺖﻤﯿﻗ".
    {"dropped non-joiner inside", "قیمت\u200cها", NonJoiners::Drop, 0, 6, "قیمت\u200cها"},
    {"dropped non-joiner at an edge", "قیمت\u200cها", NonJoiners::Drop, 2, 6, "قیمت"},
    // Lines: "ﻪﮑﺳ\nhello"; the newline is drawn and selected like a character.
    {"across lines", "سکه\nhello", NonJoiners::Keep, 0, 5, "سکه\nh"},
    {"from the middle of a line", "سکه\nhello", NonJoiners::Keep, 2, 4, "س\n"},
};

TEST(LogicalText, GivesWhatTheDrawnRangeShows) {
  for (const SelectionCase& c : selection_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(logical_text_of(visual_layout(c.logical, c.non_joiners), c.from, c.to), c.selected);
  }
}

TEST(LogicalText, EveryDrawnCharacterShowsItsLogicalOne) {
  for (const WindowText& text : window_texts) {
    SCOPED_TRACE(text.where);
    const VisualText layout = visual_layout(text.logical, NonJoiners::Drop);
    ASSERT_EQ(layout.sources.size(), layout.drawn.size());
    EXPECT_EQ(logical_text_of(layout, 0, layout.drawn.size()), text.logical);
  }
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
