// What a user, a window manager and other programs do to the program's
// windows from outside: clicks through the XTEST extension, the close request
// a window manager sends, reading a window's properties and asking for a
// selection as a paste does. Each call opens a display connection of its own,
// so a thread other than the one running Tk may use them while Tk is blocked.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tovrel::testing {

// Moves the pointer to (x, y) on the screen and clicks button 1 there
// `count` times; returns once the X server has taken the events.
void click_at(int x, int y, int count = 1);

// Asks every top-level window of this class (WM_CLASS), as a window manager
// does when the user closes it (WM_DELETE_WINDOW); returns how many it asked.
int ask_windows_to_close(const std::string& window_class);

// Waits until a top-level window of this class is viewable; false after
// `timeout`.
bool wait_for_window(const std::string& window_class, std::chrono::milliseconds timeout);

// Returns the bytes of the property `name` of the window manager's view of
// the top-level window whose X id is `window` (Tk's wrapper, its X parent),
// and the name of the property's type (32-bit items as Xlib's longs); empty
// when it is not set.
struct PropertyValue {
  std::string type;
  std::string bytes;
};
std::optional<PropertyValue> top_level_property(unsigned long window, const char* name);

// Asks for `selection` (such as "PRIMARY" or "CLIPBOARD") as `target` (such
// as "UTF8_STRING" or "STRING") from a window of another connection, calling
// `serve` first and meanwhile so that the owner can claim and answer; returns
// the bytes it received, or empty when the owner refused or did not answer in
// 2 seconds.
std::optional<std::string> convert_selection(const char* selection, const char* target,
                                             const std::function<void()>& serve);

}  // namespace tovrel::testing
