#include "kit/root_window.h"

#include <algorithm>

#include "core/rtl_text.h"
#include "kit/kit_internal.h"
#include "kit/tcl_call.h"
#include "kit/tk_bridge.h"

namespace tovrel::kit {

namespace {

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

RootWindow::RootWindow() : Widget(*this, nullptr, ""), corners_(std::make_unique<CornerCache>()) {
  detail::ensure_tcl_started();
  interp_ = Tcl_CreateInterp();
  const auto give_up = [this](const std::string& what) {
    const std::string reason = first_line(detail::string_of(Tcl_GetObjResult(interp_)));
    Tcl_DeleteInterp(interp_);
    interp_ = nullptr;
    throw DisplayError(what + reason);
  };
  if (Tcl_Init(interp_) != TCL_OK) give_up("Tcl could not start: ");
  // Tk takes the application name and the window class ("Tovrel") from argv0.
  set_global_var(interp_, "argv0", "tovrel");
  set_global_var(interp_, "argv", "");
  set_global_var(interp_, "argc", "0");
  if (detail::init_tk(interp_) != TCL_OK) give_up("no display: ");
  held_ = std::make_unique<detail::HeldResources>(interp_);
  // Each photo image's first showing asks for white and black and frees
  // them again: a round trip to the X server each time unless held.
  held_->hold_color("white");
  held_->hold_color("black");
  try {
    tcl_call(interp_, {"tk", "appname", "tovrel"});
    needs_visual_order_ = tcl_call(interp_, {"tk", "windowingsystem"}) == "x11";
    tcl_call(interp_, {".", "configure", "-background", resolve(background())});
  } catch (const TclError& error) {
    held_.reset();
    tcl_call(interp_, {"destroy", "."});
    Tcl_DeleteInterp(interp_);
    interp_ = nullptr;
    throw DisplayError(std::string("Tk could not start: ") + error.what());
  }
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
  return std::stoi(tcl_call(interp_, {"winfo", "screenwidth", "."}));
}

int RootWindow::screen_height() const {
  return std::stoi(tcl_call(interp_, {"winfo", "screenheight", "."}));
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

void RootWindow::show_error(std::string_view title, std::string_view message) {
  if (!is_open()) return;
  // Tk's X11 message box draws the message itself and wraps it after
  // reordering, which would put the wrapped lines of a right-to-left
  // sentence in the wrong order: the kit wraps the logical text first and
  // turns Tk's wrapping off. The title goes to the window manager as it is.
  const std::string font = font_spec(Font{"", 15, true});
  tcl_call(interp_, {"option", "add", "*Dialog.msg.font", font, "userDefault"});
  // The box, made of ttk widgets, takes the colors of the current appearance
  // like the window behind it.
  const ColorTheme& theme = default_color_theme();
  const std::string button_fill = resolve(theme.button_fill);
  const std::string button_hover = resolve(theme.button_hover);
  const std::string button_text = resolve(theme.button_text);
  tcl_call(interp_, {"ttk::style", "configure", ".", "-background", resolve(theme.window_fill),
                     "-foreground", resolve(theme.label_text)});
  tcl_call(interp_, {"ttk::style", "configure", "TButton", "-background", button_fill,
                     "-foreground", button_text, "-bordercolor", button_fill});
  tcl_call(interp_, {"ttk::style", "map", "TButton", "-background",
                     std::vector<std::string>{"pressed", button_hover, "active", button_hover},
                     "-foreground", std::vector<std::string>{"active", button_text}});
  const int width = std::stoi(tcl_call(interp_, {"winfo", "pixels", ".", "3i"}));
  const auto fits = [&](const std::string& line) {
    return std::stoi(tcl_call(interp_, {"font", "measure", font, display_text(line)})) <= width;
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
  // Right-aligned like any Persian text: the box fixes -justify left, so
  // it is changed once the box exists.
  tcl_call(interp_, {"after", "idle", "catch {.__tk__messagebox.msg configure -justify right}"});
  try {
    tcl_call(interp_, {"tk_messageBox", "-icon", "error", "-type", "ok", "-title", title,
                       "-message", wrapped});
  } catch (const TclError&) {
    // Closing the main window while the box waits destroys the box with it,
    // and the box's own clean-up then fails: the user has simply left.
    if (is_open()) throw;
  }
}

ColorPair RootWindow::background() const { return default_color_theme().window_fill; }

void RootWindow::apply_appearance(Appearance mode) {
  if (interp_ == nullptr || !detail::has_main_window(interp_)) return;  // closed
  tcl_call(interp_, {".", "configure", "-background", resolve(background())});
  // Parents were registered before their children, so each widget finds
  // its parent recolored already.
  for (Widget* widget : themed_) widget->apply_appearance(mode);
}

void RootWindow::register_themed(Widget* widget) { themed_.push_back(widget); }

void RootWindow::unregister_themed(Widget* widget) { std::erase(themed_, widget); }

}  // namespace tovrel::kit
