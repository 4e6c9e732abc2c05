// The themed root window: owns the Tcl interpreter with Tk, the widgets made
// for it, the fonts and the rounded-corner images, and the Appearance mode
// and color theme that all of them follow.
#pragma once

#include <tcl.h>

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kit/palette.h"
#include "kit/widget.h"

namespace tovrel::kit {

namespace detail {
class HeldResources;
struct CornerCache;
}  // namespace detail

// Tk could not start, most often because there is no display.
class DisplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the program tells the kit about itself.
struct Identity {
  // Tk's application name; the window class is the name with its first
  // letter in capitals.
  std::string app_name = "tk";
  // The Appearance mode the window opens in, and the color theme that fills
  // in every color the widgets leave open (only "blue" exists).
  Appearance appearance = Appearance::Dark;
  std::string color_theme = "blue";
  // The font of the widgets given none; an empty family is Tk's default.
  Font default_font{};
  // Installed look-alikes for families the program names, each tried in
  // order when the family itself is not installed.
  struct Fallbacks {
    std::string family;
    std::vector<std::string> candidates;
  };
  std::vector<Fallbacks> family_fallbacks;
  // The icon file the program is going to set, if it has one: on X11 it is
  // read and decoded on another thread while Tk starts, and
  // set_icon_from_ico() for the same file takes the result.
  std::filesystem::path icon_file;
};

class RootWindow : public Widget {
 public:
  // Starts a fresh interpreter with Tk under `identity`. Throws DisplayError
  // when Tk cannot start.
  explicit RootWindow(Identity identity = {});
  ~RootWindow() override;

  Tcl_Interp* interp() const { return interp_; }
  const Identity& identity() const { return identity_; }

  // Makes a widget owned by this window for its whole life.
  template <class W>
  W& make(Widget& parent, std::string_view name, typename W::Options options) {
    auto widget = std::make_unique<W>(parent, name, std::move(options));
    W& made = *widget;
    owned_.push_back(std::move(widget));
    return made;
  }

  // The display's scale against 96 DPI, as the platform publishes it (the
  // Xft.dpi resource on X11, the system's DPI on Windows), never below 1.
  // Every size the kit takes (widths, heights, paddings, borders, corner
  // radii, fonts in pixels) is in pixels at 96 DPI and shown at this scale.
  double scale() const { return scale_; }
  // Returns `pixels` at 96 DPI as shown at the display's scale, rounded.
  int scaled(int pixels) const;

  // Sets the title that window managers show (and read from _NET_WM_NAME
  // as UTF-8); they order and shape it themselves.
  void set_title(std::string_view title);
  // The smallest size the user may give the window, in the screen's pixels.
  void set_minsize(int width, int height);
  void set_geometry(std::string_view geometry);
  std::string geometry() const;  // as "wm geometry" reports it
  int screen_width() const;
  int screen_height() const;

  // Sets the window icon from an ICO file (all its images); returns false,
  // leaving the default icon, on any failure.
  bool set_icon_from_ico(const std::filesystem::path& ico_file) noexcept;

  // Calls `handler` with the Tk path of the window each <Configure> event
  // reported to the root binding concerns (the root's and every inner one's).
  void bind_configure(std::function<void(const std::string& widget_path)> handler);

  void update_idletasks();
  void update();
  // Handles, without waiting, the window events that reached the display
  // until now: input made while the thread was blocked, and a close.
  void handle_window_events_so_far();
  // Whether the window is still there: the user may close it while an event
  // handler is running (during update(), say).
  bool is_open() const;
  // Runs the event loop until the window is closed. The loop first handles
  // what is pending, painting the window, and calls `after_first_paint`
  // (if given) at the first moment it has nothing left to do; the work held
  // back from the start that nobody sees (the input method) comes after.
  void mainloop(const std::function<void()>& after_first_paint = {});

  // Returns `logical` as it must be handed to Tk to read right: reordered
  // and shaped line by line (a line holding a right-to-left letter right to
  // left), non-joiners dropped, since Tk draws characters in the order given
  // (on X11 by itself, on Windows once the kit keeps GDI from reordering);
  // unchanged where the kit could not do that.
  std::string display_text(std::string_view logical) const;
  bool needs_visual_order() const { return needs_visual_order_; }

  // The Appearance mode the window and its widgets show now.
  Appearance appearance() const { return appearance_; }
  // Switches the window and every themed widget of it to `mode` at once.
  void set_appearance(Appearance mode);
  // The color theme of the widgets.
  const ColorTheme& theme() const { return *theme_; }

  // Returns the element of `pair` for the current Appearance mode.
  std::string resolve(const ColorPair& pair) const;
  // Holds these colors (for the current Appearance mode), as resolve() does,
  // asking the X server for those not held yet in one pipelined batch: made
  // ahead of the widgets that use them, each would otherwise cost a round
  // trip when its first widget is made.
  void hold_colors(const std::vector<ColorPair>& colors);
  // Returns a Tk font description (a list) for `font`, its size in pixels
  // at the display's scale.
  std::string font_spec(const Font& font) const;
  // The same with the size in points: the platform turns points into pixels
  // at the DPI the scale comes from, so they follow it by themselves.
  std::string font_spec_points(const Font& font) const;
  // Returns the installed family used for `family`.
  std::string resolve_family(std::string_view family) const;

  // Shows a modal error message box laid out right to left, with one button
  // ("تأیید", also pressed by Return, Space or Escape); returns when it is
  // closed, or when the window is.
  void show_error(std::string_view title, std::string_view message);

  ColorPair background() const override;
  void apply_appearance() override;

  // Registry used by the widgets: every themed widget is recolored on a
  // switch, parents before their children.
  void register_themed(Widget* widget);
  void unregister_themed(Widget* widget);

  // Internal to the kit: cache of rounded-corner images.
  detail::CornerCache& corner_cache() const { return *corners_; }
  // True while the destructor runs: widgets then leave their Tk windows to
  // the interpreter's end instead of destroying them one by one.
  bool is_closing() const { return closing_; }

 private:
  Identity identity_;
  std::filesystem::path icon_file_;  // the window's icon, for the message box's too
  // Done while Tk starts: the icon of identity_.icon_file, prepared.
  std::future<std::vector<unsigned long>> read_ahead_;
  mutable std::map<std::string, std::string, std::less<>> resolved_families_;
  Tcl_Interp* interp_ = nullptr;
  Appearance appearance_;
  const ColorTheme* theme_;
  bool closing_ = false;
  bool needs_visual_order_ = false;
  double scale_ = 1.0;
  bool defers_input_methods_ = false;  // input contexts wait for mainloop()
  std::unique_ptr<detail::CornerCache> corners_;
  std::unique_ptr<detail::HeldResources> held_;  // colors and fonts handed out
  std::vector<Widget*> themed_;
  std::vector<std::unique_ptr<Widget>> owned_;
};

}  // namespace tovrel::kit
