#include "kit/root_window.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <future>

#include "core/rtl_text.h"
#include "kit/corners.h"
#include "kit/message_box.h"
#include "kit/platform.h"
#include "kit/tcl_call.h"
#include "kit/tcl_text.h"
#include "kit/tk_bridge.h"

namespace tovrel::kit {

namespace {

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Tk's start asks for the msgcat module. Tcl looks for a module in some two
// dozen directories and registers every module it finds on the way, about
// 3.5 ms; its own copy lies beside Tcl's library (Debian's layout, and that
// of a standard install). Registered here, it is found without a search.
void register_msgcat_module(Tcl_Interp* interp) {
  const char* library = Tcl_GetVar(interp, "tcl_library", TCL_GLOBAL_ONLY);
  if (library == nullptr) return;
  const std::string library_utf8(library);
  const std::filesystem::path tcl_library(std::u8string(library_utf8.begin(), library_utf8.end()));
  constexpr std::string_view prefix = "msgcat-";
  constexpr std::string_view suffix = ".tm";
  for (const auto& directory : {tcl_library / "tcl8", tcl_library.parent_path() / "tcl8" / "8.5"}) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
      const auto name_utf8 = entry.path().filename().u8string();
      const std::string name(name_utf8.begin(), name_utf8.end());
      if (!name.starts_with(prefix) || !name.ends_with(suffix)) continue;
      const std::string version =
          name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
      const auto path_utf8 = entry.path().generic_u8string();
      const std::string path(path_utf8.begin(), path_utf8.end());
      // The module provides itself, as Tcl's modules do.
      const TclWord source(std::vector<std::string>{"source", "-encoding", "utf-8", path});
      try {
        tcl_call(interp, {"package", "ifneeded", "msgcat", version, source});
      } catch (const TclError&) {
        // Not a version Tcl reads: its own search stays.
      }
    }
    if (!error) return;
  }
}

}  // namespace

RootWindow::RootWindow(Identity identity)
    : Widget(*this, nullptr, ""),
      identity_(std::move(identity)),
      appearance_(identity_.appearance),
      theme_(&color_theme(identity_.color_theme)),
      corners_(std::make_unique<detail::CornerCache>()) {
  // Joined before the constructor returns, before any font is asked for.
  read_ahead_ = detail::start_read_ahead(identity_.icon_file);
  detail::ensure_tcl_started();
  interp_ = Tcl_CreateInterp();
  const auto give_up = [this](const std::string& what) {
    const std::string reason = first_line(detail::string_of(Tcl_GetObjResult(interp_)));
    Tcl_DeleteInterp(interp_);
    interp_ = nullptr;
    throw DisplayError(what + reason);
  };
  if (Tcl_Init(interp_) != TCL_OK) give_up("Tcl could not start: ");
  const bool draws_in_given_order = detail::draw_text_in_given_order();
  // Tk takes the application name and the window class from argv0.
  set_global_var(interp_, "argv0", identity_.app_name);
  set_global_var(interp_, "argv", "");
  set_global_var(interp_, "argc", "0");
  register_msgcat_module(interp_);
  if (detail::init_tk(interp_) != TCL_OK) give_up("no display: ");
  held_ = std::make_unique<detail::HeldResources>(interp_);
  // The colors held from the start, the theme's (both appearances) and the
  // shades of the photo images' shared color table, asked for in one batch
  // rather than a round trip each.
  const std::vector<std::string>& held_colors = detail::colors_held_from_start();
  std::vector<std::string> start_colors = held_colors;
  const std::vector<std::string> theme_colors = colors_of(theme());
  start_colors.insert(start_colors.end(), theme_colors.begin(), theme_colors.end());
  detail::prefetch_start_colors(interp_, start_colors);
  for (const std::string& color : held_colors) held_->hold_color(color);
  try {
    tcl_call(interp_, {"tk", "appname", identity_.app_name});
    // Tk gives each window an input context at its first event, two round
    // trips each for some ninety windows; typing needs them only once the
    // event loop runs, so they are made from then on.
    defers_input_methods_ = tcl_call(interp_, {"tk", "useinputmethods"}) == "1";
    if (defers_input_methods_) tcl_call(interp_, {"tk", "useinputmethods", "0"});
    needs_visual_order_ = draws_in_given_order;
    // Before the first font: Tk's points follow the same DPI.
    scale_ = std::max(1.0, detail::read_display_scale(interp_));
    tcl_call(interp_, {".", "configure", "-background", resolve(background())});
  } catch (const TclError& error) {
    held_.reset();
    tcl_call(interp_, {"destroy", "."});
    Tcl_DeleteInterp(interp_);
    interp_ = nullptr;
    throw DisplayError(std::string("Tk could not start: ") + error.what());
  }
  if (read_ahead_.valid()) read_ahead_.wait();
  // A new widget takes its class's default font (Tk's sans, and for text
  // its monospace face, each found by fontconfig and opened by Xft) before
  // the kit's own replaces it; the window's default font, which the form
  // opens in any case, stands in for them.
  tcl_call(interp_, {"option", "add", "*Font", font_spec(identity_.default_font), "widgetDefault"});
}

RootWindow::~RootWindow() {
  closing_ = true;
  owned_.clear();
  themed_.clear();
  held_.reset();
  if (interp_ == nullptr) return;
  try {
    tcl_call(interp_, {"destroy", "."});
  } catch (...) {
    // Closed by the user already.
  }
  Tcl_DeleteInterp(interp_);
  interp_ = nullptr;
}

void RootWindow::set_title(std::string_view title) {
  // Window managers order and shape the title themselves. Tk writes the
  // title's bytes into _NET_WM_NAME as Tcl holds them: an emoji must be held
  // as standard UTF-8, not as two surrogate halves, to arrive whole.
  tcl_call(interp_, {"wm", "title", ".", TclWord::standard_utf8(title)});
}

int RootWindow::scaled(int pixels) const { return static_cast<int>(std::lround(pixels * scale_)); }

void RootWindow::set_minsize(int width, int height) {
  tcl_call(interp_, {"wm", "minsize", ".", width, height});
}

void RootWindow::set_geometry(std::string_view geometry) {
  tcl_call(interp_, {"wm", "geometry", ".", geometry});
}

std::string RootWindow::geometry() const { return tcl_call(interp_, {"wm", "geometry", "."}); }

int RootWindow::screen_width() const {
  return tcl_call_int(interp_, {"winfo", "screenwidth", "."});
}

int RootWindow::screen_height() const {
  return tcl_call_int(interp_, {"winfo", "screenheight", "."});
}

void RootWindow::bind_configure(std::function<void(const std::string& widget_path)> handler) {
  const std::string command =
      make_command([handler = std::move(handler)](const std::vector<std::string>& args) {
        handler(args.empty() ? std::string() : args[0]);
      });
  tcl_call(interp_, {"bind", ".", "<Configure>", command + " %W"});
}

void RootWindow::update_idletasks() { tcl_call(interp_, {"update", "idletasks"}); }

void RootWindow::update() { tcl_call(interp_, {"update"}); }

void RootWindow::handle_window_events_so_far() {
  if (!is_open()) return;
  detail::sync_display(interp_);
  while (is_open() && Tcl_DoOneEvent(TCL_WINDOW_EVENTS | TCL_DONT_WAIT) != 0) {
  }
}

bool RootWindow::is_open() const {
  return !closing_ && interp_ != nullptr && detail::has_main_window(interp_);
}

void RootWindow::mainloop(const std::function<void()>& after_first_paint) {
  // Paint first: the events that reached the display and the redraws they
  // and the filled form asked for, until the loop has nothing left to do.
  // Only then the input method held back since Tk's start opens (10-20 ms
  // of reading the locale's Compose table), which nobody sees.
  // A round trip first, so that the events the X server made for what was
  // asked until now (the mapping's exposures) are here; again after any
  // handling, which may have asked for more.
  bool has_handled = true;
  while (has_handled && is_open()) {
    detail::sync_display(interp_);
    has_handled = false;
    while (is_open() && Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0) has_handled = true;
  }
  if (after_first_paint && is_open()) after_first_paint();
  if (is_open()) detail::open_deferred_input_method(interp_);
  if (defers_input_methods_ && is_open()) {
    defers_input_methods_ = false;
    tcl_call(interp_, {"tk", "useinputmethods", "1"});
  }
  while (detail::has_main_window(interp_)) Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

std::string RootWindow::display_text(std::string_view logical) const {
  if (!needs_visual_order_) return std::string(logical);
  return core::visual_order(logical, core::NonJoiners::Drop);
}

std::string RootWindow::resolve(const ColorPair& pair) const {
  const std::string& color = pair.for_mode(appearance_);
  // Held, so that switching appearance back and forth asks the X server
  // for each color only once.
  if (held_ != nullptr) held_->hold_color(color);
  return color;
}

void RootWindow::hold_colors(const std::vector<ColorPair>& colors) {
  if (held_ == nullptr) return;
  std::vector<std::string> names;
  names.reserve(colors.size());
  for (const ColorPair& pair : colors) names.push_back(pair.for_mode(appearance_));
  held_->hold_colors(names);
}

void RootWindow::show_error(std::string_view title, std::string_view message) {
  if (!is_open()) return;
  show_message_box(*this, title, message, icon_file_);
}

bool RootWindow::set_icon_from_ico(const std::filesystem::path& ico_file) noexcept {
  try {
    const bool is_read_ahead = read_ahead_.valid() && ico_file == identity_.icon_file;
    if (!detail::set_main_icon(interp_, ico_file, is_read_ahead ? &read_ahead_ : nullptr)) {
      return false;
    }
    icon_file_ = ico_file;
    return true;
  } catch (...) {
    return false;
  }
}

void RootWindow::set_appearance(Appearance mode) {
  appearance_ = mode;
  apply_appearance();
}

ColorPair RootWindow::background() const { return theme().window_fill; }

void RootWindow::apply_appearance() {
  if (interp_ == nullptr || !detail::has_main_window(interp_)) return;  // closed
  tcl_call(interp_, {".", "configure", "-background", resolve(background())});
  // Parents were registered before their children, so each widget finds
  // its parent recolored already.
  for (Widget* widget : themed_) widget->apply_appearance();
}

void RootWindow::register_themed(Widget* widget) { themed_.push_back(widget); }

void RootWindow::unregister_themed(Widget* widget) { std::erase(themed_, widget); }

}  // namespace tovrel::kit
