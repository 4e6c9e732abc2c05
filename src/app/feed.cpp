// The price read: five mirrors of the feed, tried from 5 down to 1, into the
// form's fields, then the gauge and the calculation.
#include <cstdio>
#include <stdexcept>

#include "app/tovrel_app.h"
#include "core/coins.h"
#include "core/documents.h"
#include "core/numbers.h"
#include "net/https_client.h"

namespace tovrel::app {
namespace {

constexpr std::string_view reading_text = "⏳ در حال دریافت اطلاعات ⏳";
constexpr std::string_view updated_text = "⏰ آخرین بروزرسانی قیمت: ";
constexpr std::string_view connection_failed_text = "❌ خطا در اتصال به اینترنت";
constexpr std::string_view data_failed_text = "❌ خطا در دریافت اطلاعات";
constexpr std::string_view error_title = "خطا";
constexpr std::string_view connection_message =
    "مشکلی در اتصال به اینترنت وجود دارد.\n"
    "می\u200cتوانید مقادیر را به صورت دستی وارد نمایید.";
constexpr std::string_view data_message_head = "مشکلی در دریافت قیمت\u200cها وجود دارد";

// A failure after the prices were read: reported as a data failure.
class DataFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string clock_text(std::pair<int, int> hour_minute) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", hour_minute.first, hour_minute.second);
  return text;
}

}  // namespace

std::string TovrelApp::feed_url(int mirror) const {
  return "https://call" + std::to_string(mirror) + "." + settings_.price_domain + "/ajax.json";
}

net::HttpsOptions TovrelApp::https_options(std::chrono::milliseconds timeout,
                                           std::chrono::milliseconds deadline) const {
  net::HttpsOptions options;
  options.timeout = timeout;
  options.deadline = deadline;
  options.test_ca_file = settings_.test_ca_file;
  return options;
}

bool TovrelApp::read_exclusively(const std::function<void()>& read) {
  if (is_reading_) return false;
  is_reading_ = true;
  try {
    read();
    // Clicks, picks and key presses made while the read blocked the thread
    // are handled now, while the mark still drops them; so is a close.
    handle_window_events_so_far();
  } catch (...) {
    is_reading_ = false;
    throw;
  }
  is_reading_ = false;
  return true;
}

core::FeedReading TovrelApp::read_feed_mirrors() const {
  const net::HttpsOptions options = https_options(settings_.feed_timeout, settings_.feed_deadline);
  core::FeedReading reading;
  for (int mirror = 5; mirror >= 1; --mirror) {
    const net::HttpsReply reply = net::https_get(feed_url(mirror), options);
    if (reply.ok()) {
      reading = core::read_feed_document(reply.body);
    } else {
      reading = {core::FeedFailure::Connection, reply.error_text, {}};
    }
    if (reading.failure == core::FeedFailure::None) break;
  }
  return reading;
}

void TovrelApp::fetch_prices() {
  if (!is_open()) return;
  core::FeedReading reading;
  const bool has_read = read_exclusively([&] {
    set_text_of("last_update_time", reading_text);
    update();                // paint the text before the reads block the thread
    if (!is_open()) return;  // closed by the user meanwhile: nothing left to fill
    reading = read_feed_mirrors();
  });
  if (!has_read || !is_open()) return;

  if (reading.failure == core::FeedFailure::Connection) {
    set_text_of("last_update_time", connection_failed_text);
    show_error(std::string(error_title), std::string(connection_message));
    return;
  }
  std::string failure = reading.description;
  if (reading.failure == core::FeedFailure::None) {
    const core::FeedPrices& prices = reading.prices;
    set_text_of("gold_price", core::format_price(prices.ounce_price));
    set_text_of("dollar_price", core::format_price(prices.dollar_price));
    try {
      set_text_of("last_update_time",
                  std::string(updated_text) + clock_text(settings_.local_time()));
      const std::string coin_name = coin_type->get();
      const core::Coin* coin = core::find_coin(coin_name);
      if (coin == nullptr) throw DataFailure("نوع سکه ناشناخته است: " + coin_name);
      const auto index = static_cast<std::size_t>(coin - core::coin_catalogue.data());
      set_text_of("coin_price", core::format_price(prices.coin_prices[index]));
      if (prices.gram18_price == 0) {
        throw DataFailure("تقسیم بر صفر: قیمت گرم ۱۸ عیار صفر است");
      }
      draw_gradient_bar(static_cast<double>(prices.coin_prices[0]) /
                        static_cast<double>(prices.gram18_price));
      calculate_bubble();
      return;
    } catch (const std::exception& error) {
      failure = error.what();
    }
  }
  set_text_of("last_update_time", data_failed_text);
  show_error(std::string(error_title), std::string(data_message_head) + "\n" + failure);
}

}  // namespace tovrel::app
