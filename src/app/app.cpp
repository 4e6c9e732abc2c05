// Start-up: the window's title, size, place and icon, the form state, and
// the start-up reads.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>

#include "app/build_settings.h"
#include "app/look.h"
#include "app/texts.h"
#include "app/tovrel_app.h"
#include "kit/desktop.h"
#include "kit/tcl_call.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tovrel::app {
namespace {

// Halves rounding toward negative infinity, where C++ division truncates toward zero: 7 gives 3,
// -7 gives -((7 + 1) / 2) = -4.
int floor_half(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

}  // namespace

// Builds the window, which does the start-up reads, and runs its loop until it ends; returns 0
// then, and 1 when the constructor or the loop throws.
int run(AppSettings settings) {
#ifdef __GLIBC__
  // One malloc arena: the threads that start later (the icon's and
  // fontconfig's read-ahead, Tcl's notifier) each get an arena of their own
  // otherwise, whose heap stays mapped; none of them allocates much, or
  // while the user waits on it.
  mallopt(M_ARENA_MAX, 1);
#endif
  try {
    TovrelApp app(std::move(settings));
    // The hook is bound to this app so the loop gets a plain callable; it stays empty when the
    // settings have no hook, and app outlives it as it lives until mainloop returns.
    std::function<void()> after_first_paint;
    if (app.settings().after_first_paint) {
      after_first_paint = [&app] { app.settings().after_first_paint(app); };
    }
    app.mainloop(after_first_paint);
    return 0;
  } catch (const kit::DisplayError& error) {
    std::fprintf(stderr, "tovrel: cannot open the window: %s\n", error.what());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tovrel: %s\n", error.what());
  }
  return 1;
}

AppSettings AppSettings::built_in() {
  AppSettings settings;
  settings.version = std::string(build::version);
  settings.mirrors = mirror_addresses(build::price_domain);
  settings.status_url = std::string(build::status_url);
  settings.maker_url = std::string(build::maker_url);
  settings.test_ca_file = std::string(build::trusted_test_ca);
  settings.local_time = kit::local_time;
  return settings;
}

AppSettings AppSettings::on_local_server(std::string_view domain, std::string test_ca_file) {
  AppSettings settings = built_in();
  settings.mirrors = mirror_addresses(domain);
  settings.status_url = "https://status." + std::string(domain) + "/status.json";
  settings.test_ca_file = std::move(test_ca_file);
  return settings;
}

// 85% of the screen, truncated: 1080 pixels give 918.
int opening_limit(int screen_pixels) { return static_cast<int>(std::trunc(screen_pixels * 0.85)); }

// On a 1920x1080 screen at scale 1: width min(500, 1632) = 500, height min(770, 918) = 770, x =
// 960 - 250 = 710, y = 540 - 385 - 45 = 110, giving "500x770+710+110", centred and raised by 45
// scaled pixels.
std::string initial_geometry(int screen_width, int screen_height, double scale) {
  const auto scaled = [scale](int pixels) { return static_cast<int>(std::lround(pixels * scale)); };
  const int width = std::min(scaled(500), opening_limit(screen_width));
  const int height = std::min(scaled(770), opening_limit(screen_height));
  const int x = floor_half(screen_width) - floor_half(width);
  const int y = floor_half(screen_height) - floor_half(height) - scaled(45);
  return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
         std::to_string(y);
}

// Static because the base class needs the identity before settings_ is stored; the icon is named
// only when the file exists, and any exception leaves it unnamed.
kit::Identity TovrelApp::window_identity(const AppSettings& settings) {
  kit::Identity identity;
  try {
    const std::filesystem::path icon = icon_path(settings);
    std::error_code error;
    if (std::filesystem::exists(icon, error)) identity.icon_file = icon;
  } catch (...) {
    // set_icon() meets the same failure, and ignores it.
  }
  identity.app_name = "tovrel";
  identity.appearance = look::initial_appearance;
  identity.color_theme = std::string(look::color_theme);
  identity.default_font = look::default_font();
  identity.family_fallbacks = look::face_fallbacks(kit::desktop());
  return identity;
}

// The minimum height is set twice: first with minimum_height(false) before the widgets exist, then
// with minimum_height(true) once the reads are done.
TovrelApp::TovrelApp(AppSettings settings)
    : kit::RootWindow(window_identity(settings)), settings_(std::move(settings)) {
  if (settings_.mirrors.empty()) throw std::invalid_argument("no address of the price feed");
  // A caller that clears local_time still gets the kit clock.
  if (!settings_.local_time) settings_.local_time = kit::local_time;
  set_title(texts::window_title);
  set_minsize(scaled(500), minimum_height(false));
  set_geometry(initial_geometry(screen_width(), screen_height(), scale()));
  set_icon();

  set_text_of(form_variables::gold_price, "");
  set_text_of(form_variables::dollar_price, "");
  set_text_of(form_variables::coin_price, "");
  set_text_of(form_variables::last_update_time, texts::never_updated);

  create_widgets();
  bind_configure([this](const std::string& widget_path) { on_resize(widget_path); });

  // The status is read before the prices, but its notice is shown only after the price read.
  const std::string notice = check_status();
  fetch_prices();
  if (!notice.empty()) show_message_label(notice);
  // The user may have closed the window during the first read.
  if (is_open()) set_minsize(scaled(500), minimum_height(true));
}

std::filesystem::path TovrelApp::icon_path(const AppSettings& settings) {
  const std::filesystem::path directory = settings.icon_directory.empty()
                                              ? kit::program_directory()
                                              : std::filesystem::path(settings.icon_directory);
  return directory / "Tovrel.ico";
}

// The error_code overload makes a filesystem error count as a missing file rather than throw.
void TovrelApp::set_icon() {
  try {
    const std::filesystem::path icon = icon_path(settings_);
    std::error_code error;
    if (std::filesystem::exists(icon, error)) set_icon_from_ico(icon);
  } catch (...) {
    // A window without our icon is still a working window.
  }
}

std::string TovrelApp::text_of(const char* variable) const {
  return kit::get_global_var(interp(), variable);
}

void TovrelApp::set_text_of(const char* variable, std::string_view value) {
  kit::set_global_var(interp(), variable, value);
}

// A show_error hook in the settings replaces the window's own error display; the bench programs
// use it to print the error and record the failure.
void TovrelApp::show_error(const std::string& title, const std::string& message) {
  if (settings_.show_error) {
    settings_.show_error(title, message);
  } else {
    RootWindow::show_error(title, message);
  }
}

}  // namespace tovrel::app
