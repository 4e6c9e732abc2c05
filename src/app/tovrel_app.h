// The main window: all of the program's state and operations. Each concern
// file defines its share: app.cpp (start-up), shell.cpp (form, appearance,
// resize), feed.cpp (price read and the appearance switch's quick read),
// bubble.cpp (calculation and gauge), notices.cpp (update check and footer
// notice); texts.h holds every text the window shows, look.h its colors and
// fonts.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/documents.h"
#include "kit/root_window.h"
#include "kit/vertical_fit.h"
#include "kit/widgets.h"
#include "net/https_client.h"

namespace tovrel::app {

// Returns the feed's addresses on the five mirrors under `domain` (which
// may carry a :port), https://call1.<domain>/ajax.json first.
std::vector<std::string> mirror_addresses(std::string_view domain);

class TovrelApp;

// Where the program reaches out: addresses, trust, clock, message boxes and
// the browser. The program uses the built-in values; tests replace them.
struct AppSettings {
  std::string version;
  // The feed's addresses, read from the last to the first; each may be
  // changed alone.
  std::vector<std::string> mirrors;
  std::string status_url;
  std::string maker_url;
  std::string test_ca_file;  // empty: the system's certificate store
  // Each read waits at most its time-out for a connection and for each
  // piece of data, and at most its deadline in all.
  std::chrono::milliseconds feed_timeout{5000};
  std::chrono::milliseconds feed_deadline{15000};  // for each mirror
  std::chrono::milliseconds quick_read_timeout{3000};
  std::chrono::milliseconds quick_read_deadline{6000};
  std::chrono::milliseconds status_timeout{5000};
  std::chrono::milliseconds status_deadline{10000};
  // The status document holds a version and a one-line notice.
  std::size_t status_max_body_bytes = std::size_t{64} << 10;
  // Returns the local time as {hour, minute}.
  std::function<std::pair<int, int>()> local_time;
  // Shows a modal error message box; null: Tk's own.
  std::function<void(const std::string& title, const std::string& message)> show_error;
  // Opens an address in the browser; null: the system's browser.
  std::function<void(const std::string& url)> open_url;
  // Directory searched for "Tovrel.ico"; empty: the program file's directory.
  std::string icon_directory;
  // Called by run() once the event loop has painted the started window,
  // before anything the user cannot see runs; null in the program. The
  // start-up benchmark stops its clock there.
  std::function<void(TovrelApp& window)> after_first_paint;

  static AppSettings built_in();
  // Returns the built-in settings with the mirrors and the status document
  // under `domain` (call1..5.<domain>, status.<domain>) and trust in the
  // certificates of `test_ca_file` only: the program against a local server,
  // as the tests, the screenshot tool and the bench programs run it.
  static AppSettings on_local_server(std::string_view domain, std::string test_ca_file);
};

// Runs the program: the one main window, opened in the look of look.h, and
// its event loop until the user closes it. Returns the exit status: 0, or 1 with
// one line on standard error when the window cannot be opened or start-up
// fails.
int run(AppSettings settings);

// Returns the most of a screen's width or height, in pixels, that the
// window opens at: 85 %.
int opening_limit(int screen_pixels);

// Returns the geometry text "WxH+X+Y" for a screen of this size in pixels,
// on a display of `scale` (its DPI against 96).
std::string initial_geometry(int screen_width, int screen_height, double scale = 1.0);

class TovrelApp : public kit::RootWindow {
 public:
  explicit TovrelApp(AppSettings settings = AppSettings::built_in());

  void create_widgets();
  void on_resize(const std::string& widget_path);
  // The smallest height the user may give the window, in pixels; with the
  // form built, tall enough for its every line.
  int minimum_height(bool form_built);
  void toggle_theme();
  void draw_gradient_bar(double value);
  void fetch_prices();
  void calculate_bubble();
  std::string check_status();
  void show_message_label(const std::string& message);

  // Returns "dark" or "light": the window's Appearance mode, the one record
  // of it.
  std::string current_theme() const;

  // The form's state.
  kit::Button* theme_button = nullptr;
  kit::Frame* main_frame = nullptr;
  kit::ComboBox* coin_type = nullptr;
  kit::Frame* price_frame = nullptr;
  kit::Entry* coin_entry = nullptr;
  kit::Entry* gold_entry = nullptr;
  kit::Entry* dollar_entry = nullptr;
  kit::Frame* buttons_frame = nullptr;
  kit::Button* calculate_button = nullptr;
  kit::Button* get_rates_button = nullptr;
  kit::Frame* result_frame = nullptr;
  kit::TextBox* result_label = nullptr;
  kit::Canvas* gradient_canvas = nullptr;
  kit::Label* gradient_status_label = nullptr;
  kit::Label* update_label = nullptr;
  kit::Label* footer_label = nullptr;
  kit::Label* message_label = nullptr;  // the footer notice, once shown

  // Form state variables (global Tcl variables of these names).
  std::string text_of(const char* variable) const;
  void set_text_of(const char* variable, std::string_view value);

  const AppSettings& settings() const { return settings_; }

 private:
  // The window's application name, default font and font fallbacks.
  static kit::Identity window_identity(const AppSettings& settings);
  // Where the window icon's file is looked for.
  static std::filesystem::path icon_path(const AppSettings& settings);
  void set_icon();
  // The form, section by section.
  void create_header();
  void create_coin_choice();
  void create_price_fields();
  void create_action_buttons();
  void create_result();
  void create_footer();
  void show_error(const std::string& title, const std::string& message);
  enum class Read { Feed, QuickRead, Status };
  // Returns the options of this kind of read from the settings.
  net::HttpsOptions https_options(Read read) const;
  // Reads the feed from the last mirror down to the first; the first full
  // reading wins.
  core::FeedReading read_feed_mirrors() const;
  // Returns the 18-carat gram price of the last mirror, read with the quick
  // read's shorter limits; empty on any failure, and when another read is
  // under way (then nothing is asked).
  std::optional<std::int64_t> quick_read_gram18_price();
  // Runs `read` with the window marked as reading, then handles the input
  // that arrived meanwhile, which finds the mark and is dropped: a read
  // never starts inside another, nor queues one after it.
  // Returns false, running nothing, while another read is under way.
  bool read_exclusively(const std::function<void()>& read);
  void open_maker_page();

  // Fits the form to the window's height; at its natural height and above
  // it changes nothing.
  void fit_form();

  AppSettings settings_;
  bool is_reading_ = false;
  std::unique_ptr<kit::VerticalFit> form_fit_;
};

}  // namespace tovrel::app
