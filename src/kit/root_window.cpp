#include "kit/root_window.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <system_error>

#include "core/rtl_text.h"
#include "kit/kit_internal.h"
#include "kit/tcl_call.h"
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
      corners_(std::make_unique<CornerCache>()) {
#ifndef _WIN32
  // Work that does not touch Tk, done on another core while Tk starts:
  // fontconfig's configuration (some 5 ms, which the form's first font would
  // otherwise wait for) and the icon's seven images (some 5 ms). Joined
  // before the constructor returns, before any font is asked for.
  try {
    read_ahead_ = std::async(std::launch::async, [icon_file = identity_.icon_file] {
      detail::load_font_configuration();
      return icon_file.empty() ? std::vector<unsigned long>() : read_net_wm_icon(icon_file);
    });
  } catch (const std::system_error&) {
    // No thread: each is done where it is first needed.
  }
#endif
  detail::ensure_tcl_started();
  interp_ = Tcl_CreateInterp();
  const auto give_up = [this](const std::string& what) {
    const std::string reason = first_line(detail::string_of(Tcl_GetObjResult(interp_)));
    Tcl_DeleteInterp(interp_);
    interp_ = nullptr;
    throw DisplayError(what + reason);
  };
  if (Tcl_Init(interp_) != TCL_OK) give_up("Tcl could not start: ");
#ifdef _WIN32
  // Before Tk loads its first font, which takes the drawing call with it.
  const bool draws_in_given_order = detail::draw_tk_text_in_given_order();
#endif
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
  const std::vector<std::string> theme_colors = colors_of(default_color_theme());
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
#ifdef _WIN32
    needs_visual_order_ = draws_in_given_order;
#else
    needs_visual_order_ = tcl_call(interp_, {"tk", "windowingsystem"}) == "x11";
#endif
    tcl_call(interp_, {".", "configure", "-background", resolve(background())});
  } catch (const TclError& error) {
    held_.reset();
    tcl_call(interp_, {"destroy", "."});
    Tcl_DeleteInterp(interp_);
    interp_ = nullptr;
    throw DisplayError(std::string("Tk could not start: ") + error.what());
  }
  if (read_ahead_.valid()) read_ahead_.wait();
  detail::register_root(this);
}

RootWindow::~RootWindow() {
  detail::unregister_root(this);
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

void RootWindow::mainloop() {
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
  const std::string& color = pair.for_mode(appearance_mode());
  // Held, so that switching appearance back and forth asks the X server
  // for each color only once.
  if (held_ != nullptr) held_->hold_color(color);
  return color;
}

void RootWindow::hold_colors(const std::vector<ColorPair>& colors) {
  if (held_ == nullptr) return;
  std::vector<std::string> names;
  names.reserve(colors.size());
  for (const ColorPair& pair : colors) names.push_back(pair.for_mode(appearance_mode()));
  held_->hold_colors(names);
}

void RootWindow::show_error(std::string_view title, std::string_view message) {
  // A box of our own rather than Tk's: Tk's X11 message box lays itself out
  // left to right, wraps the message after it was reordered (which puts the
  // wrapped lines of a right-to-left sentence in the wrong order) and names
  // its button in English. This one reads right to left: the icon at the
  // right, the message right-aligned and wrapped in logical order, and one
  // button, "تأیید", that Return, Space or Escape also press.
  static constexpr std::string_view box = ".message_box";
  static constexpr std::string_view closed_variable = "::tovrel_message_box_closed";
  const std::string box_path(box);
  if (!is_open()) return;
  tcl_call(interp_, {"destroy", box_path});
  const ColorTheme& theme = default_color_theme();
  const std::string fill = resolve(theme.window_fill);
  const std::string message_font = font_spec(Font{"", 15, true});
  const std::string button_font = font_spec(Font{"", 14, true});

  tcl_call(interp_, {"toplevel", box_path, "-class", "Dialog", "-background", fill});
  tcl_call(interp_, {"wm", "withdraw", box_path});
  tcl_call(interp_, {"wm", "title", box_path, TclWord::standard_utf8(title)});
  tcl_call(interp_, {"wm", "resizable", box_path, 0, 0});
  // A window type for X11 window managers; Windows knows a dialog by its
  // owner, set just below.
  if (tcl_call(interp_, {"tk", "windowingsystem"}) == "x11") {
    tcl_call(interp_, {"wm", "attributes", box_path, "-type", "dialog"});
  }
  // The program's icon, where the kit sets it itself (Tk gives its own to
  // every toplevel).
  if (!icon_file_.empty()) {
    try {
      set_icon_of(box_path, read_net_wm_icon(icon_file_));
    } catch (const TclError&) {
      // The box keeps the default icon.
    }
  }
  if (tcl_call(interp_, {"winfo", "viewable", "."}) == "1") {
    tcl_call(interp_, {"wm", "transient", box_path, "."});
  }
  // Closing sets the variable waited for; so does the box's destruction
  // (with the main window, say), so that the wait always ends.
  const std::string close_script = "set " + std::string(closed_variable) + " 1";
  tcl_call(interp_, {"wm", "protocol", box_path, "WM_DELETE_WINDOW", close_script});

  const int width = tcl_call_int(interp_, {"winfo", "pixels", ".", "3i"});
  const auto fits = [&](const std::string& line) {
    return tcl_call_int(interp_, {"font", "measure", message_font, display_text(line)}) <= width;
  };
  std::string wrapped;
  std::string_view rest = message;
  while (true) {
    const std::size_t end = rest.find('\n');
    std::string_view paragraph = rest.substr(0, end);
    std::string line;
    while (!paragraph.empty()) {
      const std::size_t space = paragraph.find(' ');
      const std::string_view word = paragraph.substr(0, space);
      paragraph =
          space == std::string_view::npos ? std::string_view() : paragraph.substr(space + 1);
      const std::string candidate =
          line.empty() ? std::string(word) : line + " " + std::string(word);
      if (line.empty() || fits(candidate)) {
        line = candidate;
      } else {
        wrapped += display_text(line) + "\n";
        line = std::string(word);
      }
    }
    wrapped += display_text(line);
    if (end == std::string_view::npos) break;
    wrapped += "\n";
    rest = rest.substr(end + 1);
  }

  const std::string icon = box_path + ".icon";
  const std::string text = box_path + ".message";
  const std::string button = box_path + ".ok_button";
  tcl_call(interp_,
           {"label", icon, "-image", "::tk::icons::error", "-background", fill, "-borderwidth", 0});
  tcl_call(interp_, {"label", text, "-text", wrapped, "-justify", "right", "-anchor", "e", "-font",
                     message_font, "-background", fill, "-foreground", resolve(theme.label_text),
                     "-borderwidth", 0});
  const std::string button_fill = resolve(theme.button_fill);
  const std::string button_hover = resolve(theme.button_hover);
  const std::string button_text = resolve(theme.button_text);
  tcl_call(interp_, {"button",
                     button,
                     "-text",
                     display_text("تأیید"),
                     "-font",
                     button_font,
                     "-command",
                     close_script,
                     "-background",
                     button_fill,
                     "-foreground",
                     button_text,
                     "-activebackground",
                     button_hover,
                     "-activeforeground",
                     button_text,
                     "-relief",
                     "flat",
                     "-borderwidth",
                     0,
                     "-padx",
                     24,
                     "-pady",
                     4,
                     "-cursor",
                     "hand2",
                     "-highlightthickness",
                     2,
                     "-highlightbackground",
                     fill,
                     "-highlightcolor",
                     resolve(theme.focus_ring),
                     "-takefocus",
                     1});
  tcl_call(interp_, {"grid", text, "-row", 0, "-column", 0, "-sticky", "e", "-padx",
                     std::vector<std::string>{"16", "8"}, "-pady", 16});
  tcl_call(interp_, {"grid", icon, "-row", 0, "-column", 1, "-sticky", "ne", "-padx",
                     std::vector<std::string>{"0", "16"}, "-pady", 16});
  tcl_call(interp_, {"grid", button, "-row", 1, "-column", 0, "-columnspan", 2, "-pady",
                     std::vector<std::string>{"0", "12"}});
  tcl_call(interp_, {"grid", "columnconfigure", box_path, 0, "-weight", 1});
  // Space presses a Tk button already; Return and Escape press this one.
  for (const char* key : {"<Return>", "<KP_Enter>", "<Escape>"}) {
    tcl_call(interp_, {"bind", box_path, key, close_script});
  }
  tcl_call(interp_, {"bind", text, "<Destroy>", close_script});

  set_global_var(interp_, closed_variable, "0");
  tcl_call(interp_, {"::tk::PlaceWindow", box_path, "widget", "."});
  tcl_call(interp_, {"::tk::SetFocusGrab", box_path, button});
  tcl_call(interp_, {"vwait", closed_variable});
  try {
    tcl_call(interp_, {"::tk::RestoreFocusGrab", box_path, button});
  } catch (const TclError&) {
    // The main window went first, and the box with it.
  }
}

ColorPair RootWindow::background() const { return default_color_theme().window_fill; }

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
