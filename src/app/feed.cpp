// The price read: the feed's mirrors, tried from the last down to the first,
// into the form's fields, then the gauge and the calculation; and the
// appearance switch's quick read of one price. All reads take their limits
// from the settings here.
#include <cstdio>
#include <stdexcept>

#include "app/texts.h"
#include "app/tovrel_app.h"
#include "core/coins.h"
#include "core/documents.h"
#include "core/numbers.h"
#include "net/https_client.h"

namespace tovrel::app {
namespace {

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

std::vector<std::string> mirror_addresses(std::string_view domain) {
  std::vector<std::string> addresses;
  for (int mirror = 1; mirror <= 5; ++mirror) {
    addresses.push_back("https://call" + std::to_string(mirror) + "." + std::string(domain) +
                        "/ajax.json");
  }
  return addresses;
}

net::HttpsOptions TovrelApp::https_options(Read read) const {
  net::HttpsOptions options;
  options.test_ca_file = settings_.test_ca_file;
  switch (read) {
    case Read::Feed:
      options.timeout = settings_.feed_timeout;
      options.deadline = settings_.feed_deadline;
      break;
    case Read::QuickRead:
      options.timeout = settings_.quick_read_timeout;
      options.deadline = settings_.quick_read_deadline;
      break;
    case Read::Status:
      options.timeout = settings_.status_timeout;
      options.deadline = settings_.status_deadline;
      options.max_body_bytes = settings_.status_max_body_bytes;
      break;
  }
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
  const net::HttpsOptions options = https_options(Read::Feed);
  core::FeedReading reading;
  for (auto mirror = settings_.mirrors.rbegin(); mirror != settings_.mirrors.rend(); ++mirror) {
    const net::HttpsReply reply = net::https_get(*mirror, options);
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
    set_text_of(form_variables::last_update_time, texts::reading);
    update();                // paint the text before the reads block the thread
    if (!is_open()) return;  // closed by the user meanwhile: nothing left to fill
    reading = read_feed_mirrors();
  });
  if (!has_read || !is_open()) return;

  if (reading.failure == core::FeedFailure::Connection) {
    set_text_of(form_variables::last_update_time, texts::connection_failed);
    show_error(std::string(texts::error_title), std::string(texts::connection_message));
    return;
  }
  std::string failure = reading.description;
  if (reading.failure == core::FeedFailure::None) {
    const core::FeedPrices& prices = reading.prices;
    set_text_of(form_variables::gold_price, core::format_price(prices.ounce_price));
    set_text_of(form_variables::dollar_price, core::format_price(prices.dollar_price));
    try {
      set_text_of(form_variables::last_update_time,
                  std::string(texts::updated_head) + clock_text(settings_.local_time()));
      const std::string coin_name = coin_type->get();
      const core::Coin* coin = core::find_coin(coin_name);
      if (coin == nullptr) throw DataFailure(std::string(texts::unknown_coin_head) + coin_name);
      // The prices array is as long as the catalogue: the index is in range.
      const auto index = static_cast<std::size_t>(coin - core::coin_catalogue.data());
      set_text_of(form_variables::coin_price, core::format_price(prices.coin_prices[index]));
      if (prices.gram18_price == 0) throw DataFailure(std::string(texts::zero_gram_price));
      draw_gradient_bar(static_cast<double>(prices.coin_prices[0]) /
                        static_cast<double>(prices.gram18_price));
      calculate_bubble();
      return;
    } catch (const std::exception& error) {
      failure = error.what();
    }
  }
  set_text_of(form_variables::last_update_time, texts::data_failed);
  show_error(std::string(texts::error_title),
             std::string(texts::data_message_head) + "\n" + failure);
}

std::optional<std::int64_t> TovrelApp::quick_read_gram18_price() {
  net::HttpsReply reply;
  const bool has_read = read_exclusively(
      [&] { reply = net::https_get(settings_.mirrors.back(), https_options(Read::QuickRead)); });
  if (!has_read || !reply.ok() || !is_open()) return std::nullopt;
  return core::read_gram18_price(reply.body);
}

}  // namespace tovrel::app
