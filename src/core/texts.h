// The texts core hands to the window: the calculation's verdicts, result
// lines and failure messages, the gauge's status line, the update notice and
// the feed reader's descriptions of a faulty document.
#pragma once

#include <string_view>

namespace tovrel::core {

// The calculation's four verdicts, from the highest bubble down.
inline constexpr std::string_view high_bubble_verdict = "حباب بالا - پیشنهاد فروش";
inline constexpr std::string_view fair_bubble_verdict = "حباب متعادل";
inline constexpr std::string_view good_price_verdict = "قیمت مناسب";
inline constexpr std::string_view buy_verdict = "فرصت خرید عالی";

// The heads and tails of the result's lines after the verdict.
inline constexpr std::string_view real_price_head = "📌 قیمت واقعی: ";
inline constexpr std::string_view bubble_value_head = "💰 حباب قیمتی: ";
inline constexpr std::string_view bubble_percent_head = "📊 درصد حباب: ";
inline constexpr std::string_view toman_tail = " تومان";

// Message texts of the calculation's two failure paths.
inline constexpr std::string_view not_a_number_message = "لطفا مقادیر را به صورت عددی وارد نمایید.";
inline constexpr std::string_view calculation_error_prefix = "خطا در محاسبات";

// The gauge's status line: low end, the ratio's caption, high end.
inline constexpr std::string_view gauge_low_end = "حباب کم";
inline constexpr std::string_view gauge_ratio_caption = "ضریب سکه امامی به آبشده: ";
inline constexpr std::string_view gauge_high_end = "حباب زیاد";
inline constexpr std::string_view gauge_gap = "          ";

// The feed reader's one-line descriptions of a faulty document. Those about
// one instrument put its key, as the document spells it, between a head and a
// tail; an unreadable price is followed by the quoted value.
inline constexpr std::string_view not_json_description = "پاسخ یک سند JSON نیست";
inline constexpr std::string_view feed_not_object_description = "سند قیمت\u200cها یک شیء JSON نیست";
inline constexpr std::string_view no_current_description = "عضو current در سند نیست";
inline constexpr std::string_view current_not_object_description = "عضو current یک شیء JSON نیست";
struct AroundKey {
  std::string_view head;
  std::string_view tail;
};
inline constexpr AroundKey missing_instrument_description{"قیمت ", " در سند نیست"};
inline constexpr AroundKey instrument_not_object_description{"", " در سند یک شیء JSON نیست"};
inline constexpr AroundKey missing_price_description{"مقدار p از ", " در سند نیست"};
inline constexpr AroundKey price_not_text_description{"مقدار p از ", " متن نیست"};
inline constexpr AroundKey unreadable_price_description{"قیمت ", " خوانا نیست: "};

// The fixed update notice shown when a newer version is published.
inline constexpr std::string_view update_notice =
    "🆕 نسخه جدیدی از برنامه موجود است. لطفاً برنامه را به\u200cروز کنید 🆕";

}  // namespace tovrel::core
