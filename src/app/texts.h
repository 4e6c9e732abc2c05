// Every text the main window shows the user, and the names of the form's
// Tcl variables: one place to read or reword them. The calculation's own
// texts and the feed's descriptions of a fault come from core.
#pragma once

#include <string_view>

namespace tovrel::app::texts {

inline constexpr std::string_view window_title = "🪙 محاسبه حباب سکه - Kestanor";
inline constexpr std::string_view error_title = "خطا";

// The form.
inline constexpr std::string_view title = "🪙 محاسبه حباب سکه طلا";
inline constexpr std::string_view dark_sign = "🌙";
inline constexpr std::string_view light_sign = "☀️";
inline constexpr std::string_view coin_choice = "🎯 انتخاب نوع سکه";
inline constexpr std::string_view prices_title = "💰 قیمت\u200cهای لحظه\u200cای";
inline constexpr std::string_view coin_price = "قیمت سکه (تومان)";
inline constexpr std::string_view ounce_price = "🪙 انس ($)";
inline constexpr std::string_view dollar_price = "💲دلار";
inline constexpr std::string_view calculate = "\uFFFD محاسبه حباب";
inline constexpr std::string_view get_rates = "\uFFFD دریافت قیمت لحظه\u200cای";
inline constexpr std::string_view result_title = "📈 نتیجه محاسبه";
inline constexpr std::string_view footer_head = "طراحی و توسعه: Kestanor | نسخه ";

// The price read.
inline constexpr std::string_view never_updated = "⏰ آخرین بروزرسانی: دریافت نشده";
inline constexpr std::string_view reading = "⏳ در حال دریافت اطلاعات ⏳";
inline constexpr std::string_view updated_head = "⏰ آخرین بروزرسانی قیمت: ";
inline constexpr std::string_view connection_failed = "❌ خطا در اتصال به اینترنت";
inline constexpr std::string_view data_failed = "❌ خطا در دریافت اطلاعات";
inline constexpr std::string_view connection_message =
    "مشکلی در اتصال به اینترنت وجود دارد.\n"
    "می\u200cتوانید مقادیر را به صورت دستی وارد نمایید.";
inline constexpr std::string_view data_message_head = "مشکلی در دریافت قیمت\u200cها وجود دارد";
inline constexpr std::string_view unknown_coin_head = "نوع سکه ناشناخته است: ";
inline constexpr std::string_view zero_gram_price = "تقسیم بر صفر: قیمت گرم ۱۸ عیار صفر است";

}  // namespace tovrel::app::texts

namespace tovrel::app::form_variables {

// Global Tcl variables the fields and the footer show.
inline constexpr const char* gold_price = "gold_price";
inline constexpr const char* dollar_price = "dollar_price";
inline constexpr const char* coin_price = "coin_price";
inline constexpr const char* last_update_time = "last_update_time";

}  // namespace tovrel::app::form_variables
