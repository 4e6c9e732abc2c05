/*
 * Tests the readers of downloaded JSON documents: read_feed_document turns a price feed into eight
 * quotes or a classed one-line failure, read_gram18_price takes only the tgju_gold_irg18 quote,
 * and read_status_notice compares a remote version with the program's own to pick the update
 * notice, a message or nothing. Text that is not JSON is a Connection failure, and JSON of the
 * wrong shape is a Data failure. The global operator new and delete are replaced so that one test
 * can bound the peak heap of each read, alongside limits on nesting, time and the characters peer
 * text may carry.
 */
#include "core/documents.h"

#include <gtest/gtest.h>
#include <malloc.h>  // malloc_usable_size; _msize on Windows

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>

#include "core/rtl_text.h"
#include "core/utf8.h"
#include "support/document_shapes.h"

// Heap bytes in use, and their peak, for the memory bounds below.
namespace {
// Bytes counted by each block's usable size, raised by operator new and lowered by delete; atomic
// because any thread may allocate.
std::atomic<std::size_t> heap_in_use{0};
// The highest value heap_in_use has reached; the memory test resets it to the current use before
// measuring.
std::atomic<std::size_t> heap_peak{0};

// Unsized delete is not told the size, so both sides count the allocator's usable size of the
// block, which keeps the total balanced.
std::size_t block_size(void* block) {
#ifdef _WIN32
  return _msize(block);
#else
  return malloc_usable_size(block);
#endif
}
}  // namespace

void* operator new(std::size_t size) {
  // A zero-byte new must still return a distinct non-null pointer, and malloc(0) may return null,
  // so at least one byte is asked for.
  void* const block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  // in_use is the total after this block's bytes are added.
  const std::size_t in_use = heap_in_use += block_size(block);
  std::size_t peak = heap_peak.load();
  // compare_exchange_weak reloads peak when it fails, so the loop ends once the stored peak is at
  // least in_use or this value has been stored.
  while (in_use > peak && !heap_peak.compare_exchange_weak(peak, in_use)) {
  }
  return block;
}
void operator delete(void* block) noexcept {
  // Deleting null does nothing, and null must not reach block_size.
  if (block == nullptr) return;
  heap_in_use -= block_size(block);
  std::free(block);
}
// The sized form ignores its size and counts the usable size, as the unsized form does.
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace tovrel::core {
namespace {

// A feed document of the real shape: the eight instruments read, each with
// the members the service sends, among unrelated ones.
std::string feed_body(std::string_view ons_price = R"("2,650.45")",
                      std::string_view sekee_price = R"("1,899,900,000")") {
  // Both prices are inserted as raw JSON, quotes included, so a test can put a number, null or
  // extra members in their place; crypto-bitcoin and the h, dp and t members sit around the
  // members that are read.
  std::string body =
      R"({"last": [], "current": {"crypto-bitcoin": {"p": "1"}, "retail_sekee": {"p": )";
  body += sekee_price;
  body += R"(, "h": "1,900,000,000", "dp": 0.53, "t": "۱۲:۳۰:۱۵"},
    "retail_sekeb": {"p": "1,850,000,000"},
    "retail_nim": {"p": "1,020,000,000"},
    "retail_rob": {"p": "612,000,000"},
    "retail_gerami": {"p": "295,000,000"},
    "tgju_gold_irg18": {"p": "197671000"},
    "price_dollar_rl": {"p": "1,025,000"},
    "ons": {"p": )";
  body += ons_price;
  // Closes ons, current and the document.
  body += "}}}";
  return body;
}

TEST(ReadFeedDocument, ReadsAllEightQuotes) {
  const FeedReading reading = read_feed_document(feed_body());
  ASSERT_EQ(reading.failure, FeedFailure::None) << reading.description;
  EXPECT_EQ(
      reading.prices.coin_prices,
      (std::array<std::int64_t, 5>{1899900000, 1850000000, 1020000000, 612000000, 295000000}));
  EXPECT_EQ(reading.prices.gram18_price, 197671000);
  EXPECT_EQ(reading.prices.dollar_price, 1025000);
  // The ounce is read as a fraction with its thousands separator and compared exactly against the
  // same decimal literal.
  EXPECT_EQ(reading.prices.ounce_price, 2650.45);
}

TEST(ReadFeedDocument, PricesBeyond32BitsAndOunceForms) {
  struct Case {
    const char* ons;
    const char* sekee;
    double ounce;
    std::int64_t coin;
  };
  // INT64_MAX itself is accepted, a leading minus is kept, and an ounce without a fraction is read
  // too.
  constexpr Case cases[] = {
      {R"("5,070.91")", R"("12,345,678,901")", 5070.91, 12345678901},
      {R"("2019.60")", R"("9,223,372,036,854,775,807")", 2019.6, INT64_MAX},
      {R"("2,651")", R"("-5")", 2651, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ons);
    const FeedReading reading = read_feed_document(feed_body(c.ons, c.sekee));
    ASSERT_EQ(reading.failure, FeedFailure::None) << reading.description;
    EXPECT_EQ(reading.prices.ounce_price, c.ounce);
    EXPECT_EQ(reading.prices.coin_prices[0], c.coin);
  }
}

std::string repeat(std::string_view text, std::size_t count) {
  std::string repeated;
  for (std::size_t i = 0; i < count; ++i) repeated += text;
  return repeated;
}

struct FeedFailureCase {
  const char* name;
  std::string body;
  FeedFailure failure;
  std::string description;  // the full one-line description
};

// Non-JSON text, even when cut short or followed by one extra character, is a Connection failure;
// JSON of the wrong shape is a Data failure whose description names the member at fault.
std::vector<FeedFailureCase> feed_failure_cases() {
  // Whole-number prices refuse a fraction, an empty text and 9,223,372,036,854,775,808, one past
  // INT64_MAX. Control characters, the line separator included, become '?', and a value longer
  // than 40 characters is cut to 40 and ends with an ellipsis; the fifty two-byte letters show
  // that the cut counts characters, not bytes.
  return {
      {"html page", "<html><body>502 Bad Gateway</body></html>", FeedFailure::Connection,
       "پاسخ یک سند JSON نیست"},
      {"empty body", "", FeedFailure::Connection, "پاسخ یک سند JSON نیست"},
      {"cut short", feed_body().substr(0, 100), FeedFailure::Connection, "پاسخ یک سند JSON نیست"},
      {"trailing garbage", feed_body() + "x", FeedFailure::Connection, "پاسخ یک سند JSON نیست"},
      // A member given twice counts by its last occurrence.
      {"current given twice", feed_body().substr(0, feed_body().size() - 1) + R"(, "current": {}})",
       FeedFailure::Data, "قیمت retail_sekee در سند نیست"},
      {"p given twice", feed_body(R"("2,650.45", "p": 1)"), FeedFailure::Data,
       "مقدار p از ons متن نیست"},
      {"array", "[1, 2]", FeedFailure::Data, "سند قیمت\u200cها یک شیء JSON نیست"},
      {"string", R"("current")", FeedFailure::Data, "سند قیمت\u200cها یک شیء JSON نیست"},
      {"no current", R"({"curent": {}})", FeedFailure::Data, "عضو current در سند نیست"},
      {"current array", R"({"current": []})", FeedFailure::Data, "عضو current یک شیء JSON نیست"},
      {"empty current", R"({"current": {}})", FeedFailure::Data, "قیمت retail_sekee در سند نیست"},
      {"sekee not object", R"({"current": {"retail_sekee": "1,899,900,000"}})", FeedFailure::Data,
       "retail_sekee در سند یک شیء JSON نیست"},
      {"no p", R"({"current": {"retail_sekee": {"price": "1"}}})", FeedFailure::Data,
       "مقدار p از retail_sekee در سند نیست"},
      {"p number", feed_body(R"("1")", "1899900000"), FeedFailure::Data,
       "مقدار p از retail_sekee متن نیست"},
      {"p null", feed_body(R"("1")", "null"), FeedFailure::Data,
       "مقدار p از retail_sekee متن نیست"},
      {"ons number", feed_body("2650.45"), FeedFailure::Data, "مقدار p از ons متن نیست"},
      {"whole with fraction", feed_body(R"("1")", R"("1,234.0")"), FeedFailure::Data,
       "قیمت retail_sekee خوانا نیست: \"1,234.0\""},
      {"whole empty", feed_body(R"("1")", R"("")"), FeedFailure::Data,
       "قیمت retail_sekee خوانا نیست: \"\""},
      {"whole overflow", feed_body(R"("1")", R"("9,223,372,036,854,775,808")"), FeedFailure::Data,
       "قیمت retail_sekee خوانا نیست: \"9,223,372,036,854,775,808\""},
      {"ons letters", feed_body(R"("N/A")"), FeedFailure::Data, "قیمت ons خوانا نیست: \"N/A\""},
      // A hostile value stays on one short line.
      {"control characters", feed_body(R"("1\n2\r3\u2028")"), FeedFailure::Data,
       "قیمت ons خوانا نیست: \"1?2?3?\""},
      {"long value", feed_body("\"" + repeat("x", 100) + "\""), FeedFailure::Data,
       "قیمت ons خوانا نیست: \"" + repeat("x", 40) + "…\""},
      {"long Persian value", feed_body("\"" + repeat("ق", 50) + "\""), FeedFailure::Data,
       "قیمت ons خوانا نیست: \"" + repeat("ق", 40) + "…\""},
  };
}

TEST(ReadFeedDocument, FailuresAreClassedAndNamed) {
  for (const FeedFailureCase& c : feed_failure_cases()) {
    SCOPED_TRACE(c.name);
    const FeedReading reading = read_feed_document(c.body);
    EXPECT_EQ(reading.failure, c.failure);
    EXPECT_EQ(reading.description, c.description);
  }
}

TEST(ReadFeedDocument, InstrumentsAreReadInOrder) {
  // Both the dollar and the ounce are bad: the dollar is read first.
  std::string body = feed_body(R"("bad")");
  // 9 is the length of "1,025,000"; the dollar becomes "1.5", a fraction where a whole number is
  // read.
  body.replace(body.find("1,025,000"), 9, "1.5");
  // The description names the dollar rather than the ounce, so the first bad instrument in reading
  // order is the one reported.
  EXPECT_EQ(read_feed_document(body).description, "قیمت price_dollar_rl خوانا نیست: \"1.5\"");
}

// Nesting this deep would overflow the stack of a recursive reader or
// destructor; it is refused as not JSON.
TEST(ReadFeedDocument, DeepNestingIsNotJson) {
  // Far past the 512-level limit tested below.
  constexpr std::size_t depth = 100'000;
  const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
  EXPECT_EQ(read_feed_document(arrays).failure, FeedFailure::Connection);
  std::string objects;
  for (std::size_t i = 0; i < depth; ++i) objects += R"({"a":)";
  objects += "1" + std::string(depth, '}');
  EXPECT_EQ(read_feed_document(objects).failure, FeedFailure::Connection);
  // read_gram18_price refuses it as well.
  EXPECT_FALSE(read_gram18_price(arrays).has_value());
  // The status reader gives nothing even when the deep value sits in a member other than version
  // or message.
  EXPECT_EQ(read_status_notice(R"({"version": "9", "x": )" + arrays + "}", "1.4.2"), "");
}

TEST(ReadFeedDocument, NestingLimitIs512) {
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  // 512 nested arrays are still read as JSON, failing only for not being an object; one more level
  // makes the text count as not JSON.
  EXPECT_EQ(read_feed_document(nested(512)).failure,
            FeedFailure::Data);  // JSON, just not an object
  EXPECT_EQ(read_feed_document(nested(513)).failure, FeedFailure::Connection);
}

TEST(ReadFeedDocument, BracketsInsideStringsDoNotCountAsNesting) {
  std::string body = feed_body();
  // Inserted just after the opening brace: a string of 1000 '[' with an escaped quote and a '{',
  // none of which may count as nesting or end the string early.
  body.insert(1, R"("note": ")" + std::string(1000, '[') + R"(\"{", )");
  EXPECT_EQ(read_feed_document(body).failure, FeedFailure::None);
  // Moderate nesting elsewhere in the document is fine.
  body.insert(1, R"("deep": )" + std::string(100, '[') + std::string(100, ']') + ", ");
  EXPECT_EQ(read_feed_document(body).failure, FeedFailure::None);
}

// Reading is linear in the body's size whatever its shape, and keeps only
// what it uses: a long array of small containers once took quadratic time,
// and building the whole document many times the body's size.
TEST(ReadDocuments, AnyShapeReadsInLinearTimeAndBoundedMemory) {
  using testing::DocumentShape;
  // 2 MiB of `[{},…]` took 109 s when reading was quadratic.
  constexpr std::size_t body_bytes = std::size_t{2} << 20;
  // Each shape is built to 2 MiB and read by all three readers, each of which must fail or succeed
  // as expected within the time and heap bounds.
  for (const DocumentShape shape : testing::all_document_shapes) {
    SCOPED_TRACE(testing::name_of(shape));
    const std::string body = testing::document_of_shape(shape, body_bytes);
    // The JSON library keeps the text of the token being read, and of the
    // structural characters since the last string or number, in a growing
    // buffer (so up to twice that text), and a string value once more while
    // it is decoded. Nothing grows with the number of containers: a document
    // built whole took about 35 bytes for each byte of `[{},…]`.
    std::size_t allowed_heap = std::size_t{256} << 10;
    // The realistic feed gets only the 256 KiB base, a long string six times the body, and every
    // other shape three times.
    if (shape == DocumentShape::LongString) {
      allowed_heap += 6 * body.size();
    } else if (shape != DocumentShape::RealisticFeed) {
      allowed_heap += 3 * body.size();
    }
    const auto start = std::chrono::steady_clock::now();
    // The peak is reset to the current use so that only allocations made by the three reads below
    // can raise it above heap_before.
    heap_peak = heap_in_use.load();
    const std::size_t heap_before = heap_in_use;
    const FeedReading reading = read_feed_document(body);
    const std::optional<std::int64_t> gram18 = read_gram18_price(body);
    const std::string notice = read_status_notice(body, "1.4.2");
    EXPECT_LE(heap_peak - heap_before, allowed_heap);
    // The time limit covers all three reads of one shape.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    const bool is_feed = shape == DocumentShape::RealisticFeed;
    // Every shape but the feed is JSON of the wrong shape, so the failure is Data rather than
    // Connection.
    EXPECT_EQ(reading.failure, is_feed ? FeedFailure::None : FeedFailure::Data);
    EXPECT_EQ(gram18.has_value(), is_feed);
    EXPECT_EQ(notice, "");
  }
}

TEST(ReadGram18Price, ReadsOnlyThatInstrument) {
  EXPECT_EQ(read_gram18_price(feed_body()), 197671000);
  // A zero price and a price with separators are accepted; the text must still be a whole number,
  // as the numeric and fractional cases below show.
  EXPECT_EQ(read_gram18_price(R"({"current": {"tgju_gold_irg18": {"p": "0"}}})"), 0);
  EXPECT_EQ(read_gram18_price(R"({"current": {"tgju_gold_irg18": {"p": "1,976,710"}}})"), 1976710);
  // Non-JSON text, an array, a missing instrument or p, a number instead of text and a fraction
  // each give no value.
  for (const char* body :
       {"", "<html>", "[]", R"({"current": {}})", R"({"current": {"tgju_gold_irg18": {}}})",
        R"({"current": {"tgju_gold_irg18": {"p": 197671000}}})",
        R"({"current": {"tgju_gold_irg18": {"p": "1976.5"}}})"}) {
    SCOPED_TRACE(body);
    EXPECT_FALSE(read_gram18_price(body).has_value());
  }
}

struct StatusCase {
  const char* name;
  std::string body;
  std::string notice;
};

std::vector<StatusCase> status_cases() {
  // A std::string copy of update_notice, which is a string_view, to set as expected notices.
  const std::string update(update_notice);
  return {
      {"greater with message", R"({"version": "1.4.3", "message": "سلام"})", update},
      {"greater minor", R"({"version": "1.5"})", update},
      {"greater by a padded part", R"({"version": "1.4.2.1"})", update},
      {"equal with message", R"({"version": "1.4.2", "message": "سلام"})", "سلام"},
      {"equal padded", R"({"version": "1.4.2.0", "message": "m"})", "m"},
      {"equal without message", R"({"version": "1.4.2"})", ""},
      {"equal empty message", R"({"version": "1.4.2", "message": ""})", ""},
      {"smaller with message", R"({"version": "1.3.9", "message": "m"})", "m"},
      {"numeric not textual", R"({"version": "1.10.0"})", update},
      {"number 2", R"({"version": 2, "message": "m"})", update},
      {"number 1.5", R"({"version": 1.5})", update},
      {"number 1.4", R"({"version": 1.4, "message": "m"})", "m"},
      {"number 1", R"({"version": 1, "message": "m"})", "m"},
      {"number negative", R"({"version": -2, "message": "m"})", ""},
      {"number too big", R"({"version": 1e400, "message": "m"})", ""},
      {"no version", R"({"message": "m"})", ""},
      {"version null", R"({"version": null, "message": "m"})", ""},
      {"version unreadable", R"({"version": "v2", "message": "m"})", ""},
      {"version array", R"({"version": [2], "message": "m"})", ""},
      {"message number", R"({"version": "1.4.2", "message": 5})", ""},
      {"message object", R"({"version": "1.4.2", "message": {"text": "m"}})", ""},
      {"array document", R"([{"version": "9"}])", ""},
      {"not json", "<html>", ""},
      {"empty", "", ""},
      {"invalid utf-8 in message", "{\"version\": \"1.4.2\", \"message\": \"\xff\"}", ""},
      {"overlong slash", "{\"version\": \"1.4.2\", \"message\": \"\xc0\xaf\"}", ""},
      {"encoded surrogate", "{\"version\": \"1.4.2\", \"message\": \"\xed\xa0\x80\"}", ""},
      {"above U+10FFFF", "{\"version\": \"1.4.2\", \"message\": \"\xf4\x90\x80\x80\"}", ""},
      {"truncated at end", "{\"version\": \"9\"}\xe2\x82", ""},
      {"version given twice", R"({"version": "9", "message": "m", "version": "1.4.2"})", "m"},
      {"message given twice", R"({"version": "1.4.2", "message": "m", "message": 1})", ""},
      {"members of inner objects", R"({"version": "1.4.2", "x": {"version": "9", "message": "m"}})",
       ""},
      {"escaped text is kept", R"({"version": "1.4.2", "message": "a\nb \u0628"})", "a\nb ب"},
  };
}

TEST(ReadStatusNotice, ChoosesUpdateNoticeMessageOrNothing) {
  for (const StatusCase& c : status_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_status_notice(c.body, "1.4.2"), c.notice);
  }
}

TEST(ReadStatusNotice, UnreadableOwnVersionGivesNothing) {
  // An own version that cannot be read gives nothing, even against a remote 9.
  EXPECT_EQ(read_status_notice(R"({"version": "9", "message": "m"})", ""), "");
}

// Text from a peer shown inside a line of the program's (a quoted price in a
// failure description, the status notice) comes without the characters that
// would reorder that line: embeddings, overrides, isolates and marks.
TEST(PeerText, CannotReorderTheLineItIsShownIn) {
  // The five embedding and override characters, the four isolates, and the left-to-right,
  // right-to-left and Arabic letter marks.
  constexpr char32_t kControls[] = {U'\u202A', U'\u202B', U'\u202C', U'\u202D',
                                    U'\u202E', U'\u2066', U'\u2067', U'\u2068',
                                    U'\u2069', U'\u200E', U'\u200F', U'\u061C'};
  for (const char32_t control : kControls) {
    std::string c;
    utf8::append(c, control);
    SCOPED_TRACE(static_cast<unsigned>(control));
    // Each control is placed on both sides of the quoted price and must be gone from the
    // description.
    const FeedReading reading = read_feed_document(feed_body("\"" + c + "N/A" + c + "\""));
    EXPECT_EQ(reading.description, "قیمت ons خوانا نیست: \"N/A\"");
    // Drawn right to left, the Latin run still reads left to right.
    EXPECT_NE(visual_order(reading.description).find("N/A"), std::string::npos);
    // Controls inside a message are removed and the rest of the text is kept as it was.
    EXPECT_EQ(
        read_status_notice(
            R"({"version": "1.4.2", "message": ")" + c + "خبر " + c + "12" + c + R"("})", "1.4.2"),
        "خبر 12");
    // A message made only of a control is empty once cleaned, so no notice is given.
    EXPECT_EQ(read_status_notice(R"({"version": "1.4.2", "message": ")" + c + R"("})", "1.4.2"),
              "");
  }
}

TEST(UpdateNotice, HoldsTheZeroWidthNonJoiner) {
  // The zero-width non-joiner inside the word must survive in the notice text.
  EXPECT_NE(update_notice.find("به\u200cروز"), std::string_view::npos);
  // substr counts bytes: the emoji takes four in UTF-8 and the space one.
  EXPECT_EQ(update_notice.substr(0, 5), "🆕 ");
}

}  // namespace
}  // namespace tovrel::core
