#include "kit/message_box.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/line_breaks.h"
#include "kit/platform.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"

namespace tovrel::kit {

namespace {

constexpr std::string_view box = ".message_box";
constexpr std::string_view closed_variable = "::tovrel_message_box_closed";
// The one button: its text, its font's size and its padding, in pixels at
// 96 DPI like the other sizes here.
constexpr std::string_view button_text_logical = "تأیید";
constexpr int button_font_size = 14;
constexpr int button_padding_x = 24;
constexpr int button_padding_y = 4;
// The message: its font's size, and the width it wraps at (in inches, which
// Tk turns into pixels at the display's DPI).
constexpr int message_font_size = 15;
constexpr std::string_view message_width = "3i";

// Returns Tk's error icon (32 pixels) zoomed by the whole step nearest the
// display's scale, halves going down: a picture is not redrawn at a size.
std::string error_icon(RootWindow& root) {
  const int zoom = std::max(1, static_cast<int>(std::ceil(root.scale() - 0.5)));
  if (zoom == 1) return "::tk::icons::error";
  const std::string name = "tovrel_error_icon_" + std::to_string(zoom);
  try {
    tcl_call(root.interp(), {"image", "type", name});
  } catch (const TclError&) {
    // Not made yet.
    tcl_call(root.interp(), {"image", "create", "photo", name});
    tcl_call(root.interp(), {name, "copy", "::tk::icons::error", "-zoom", zoom});
  }
  return name;
}

}  // namespace

void show_message_box(RootWindow& root, std::string_view title, std::string_view message,
                      const std::filesystem::path& icon_file) {
  // A box of our own rather than Tk's: Tk's X11 message box lays itself out
  // left to right, wraps the message after it was reordered (which puts the
  // wrapped lines of a right-to-left sentence in the wrong order) and names
  // its button in English. This one reads right to left: the icon at the
  // right, the message right-aligned and wrapped in logical order, and one
  // button, "تأیید", that Return, Space or Escape also press.
  const std::string box_path(box);
  Tcl_Interp* interp = root.interp();
  tcl_call(interp, {"destroy", box_path});
  const ColorTheme& theme = root.theme();
  const auto resolve = [&root](const ColorPair& pair) { return root.resolve(pair); };
  const auto display_text = [&root](std::string_view text) { return root.display_text(text); };
  const std::string fill = resolve(theme.window_fill);
  const std::string message_font = root.font_spec(Font{"", message_font_size, true});
  const std::string button_font = root.font_spec(Font{"", button_font_size, true});

  tcl_call(interp, {"toplevel", box_path, "-class", "Dialog", "-background", fill});
  tcl_call(interp, {"wm", "withdraw", box_path});
  tcl_call(interp, {"wm", "title", box_path, TclWord::standard_utf8(title)});
  tcl_call(interp, {"wm", "resizable", box_path, 0, 0});
  detail::mark_as_dialog(interp, box_path);
  // The program's icon, where the kit sets it itself (Tk gives its own to
  // every toplevel).
  if (!icon_file.empty()) {
    try {
      detail::set_toplevel_icon(interp, box_path, icon_file);
    } catch (const TclError&) {
      // The box keeps the default icon.
    }
  }
  if (tcl_call(interp, {"winfo", "viewable", "."}) == "1") {
    tcl_call(interp, {"wm", "transient", box_path, "."});
  }
  // Closing sets the variable waited for; so does the box's destruction
  // (with the main window, say), so that the wait always ends.
  const std::string close_script = "set " + std::string(closed_variable) + " 1";
  tcl_call(interp, {"wm", "protocol", box_path, "WM_DELETE_WINDOW", close_script});

  const int width = tcl_call_int(interp, {"winfo", "pixels", ".", message_width});
  const auto fits = [&](const std::string& line) {
    return tcl_call_int(interp, {"font", "measure", message_font, display_text(line)}) <= width;
  };
  const std::vector<std::string> lines = core::break_lines(message, fits);
  std::string wrapped;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) wrapped += "\n";
    wrapped += display_text(lines[i]);
  }
  const std::string icon = box_path + ".icon";
  const std::string text = box_path + ".message";
  const std::string button = box_path + ".ok_button";
  tcl_call(interp,
           {"label", icon, "-image", error_icon(root), "-background", fill, "-borderwidth", 0});
  tcl_call(interp, {"label", text, "-text", wrapped, "-justify", "right", "-anchor", "e", "-font",
                    message_font, "-background", fill, "-foreground", resolve(theme.label_text),
                    "-borderwidth", 0});
  const std::string button_fill = resolve(theme.button_fill);
  const std::string button_hover = resolve(theme.button_hover);
  const std::string button_text = resolve(theme.button_text);
  tcl_call(interp, {"button",
                    button,
                    "-text",
                    display_text(button_text_logical),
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
                    root.scaled(button_padding_x),
                    "-pady",
                    root.scaled(button_padding_y),
                    "-cursor",
                    "hand2",
                    "-highlightthickness",
                    root.scaled(2),
                    "-highlightbackground",
                    fill,
                    "-highlightcolor",
                    resolve(theme.focus_ring),
                    "-takefocus",
                    1});
  const auto pad = [&root](int before, int after) {
    return std::vector<std::string>{std::to_string(root.scaled(before)),
                                    std::to_string(root.scaled(after))};
  };
  tcl_call(interp, {"grid", text, "-row", 0, "-column", 0, "-sticky", "e", "-padx", pad(16, 8),
                    "-pady", root.scaled(16)});
  tcl_call(interp, {"grid", icon, "-row", 0, "-column", 1, "-sticky", "ne", "-padx", pad(0, 16),
                    "-pady", root.scaled(16)});
  tcl_call(interp,
           {"grid", button, "-row", 1, "-column", 0, "-columnspan", 2, "-pady", pad(0, 12)});
  tcl_call(interp, {"grid", "columnconfigure", box_path, 0, "-weight", 1});
  // Space presses a Tk button already; Return and Escape press this one.
  for (const char* key : {"<Return>", "<KP_Enter>", "<Escape>"}) {
    tcl_call(interp, {"bind", box_path, key, close_script});
  }
  tcl_call(interp, {"bind", text, "<Destroy>", close_script});

  set_global_var(interp, closed_variable, "0");
  tcl_call(interp, {"::tk::PlaceWindow", box_path, "widget", "."});
  tcl_call(interp, {"::tk::SetFocusGrab", box_path, button});
  tcl_call(interp, {"vwait", closed_variable});
  try {
    tcl_call(interp, {"::tk::RestoreFocusGrab", box_path, button});
  } catch (const TclError&) {
    // The main window went first, and the box with it.
  }
}

}  // namespace tovrel::kit
