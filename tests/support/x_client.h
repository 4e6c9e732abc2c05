// A second X client on the test display, for looking at the program from
// outside as another program would: reading a window's properties and asking
// for a selection. Xlib stays inside x_client.cpp.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tovrel::testing {

// Returns the bytes of the property `name` of the window manager's view of
// the top-level window whose X id is `window` (Tk's wrapper, its X parent),
// and the name of the property's type; empty when it is not set.
struct PropertyValue {
  std::string type;
  std::string bytes;
};
std::optional<PropertyValue> top_level_property(unsigned long window, const char* name);

// Asks for `selection` (such as "PRIMARY" or "CLIPBOARD") as `target` (such
// as "UTF8_STRING" or "STRING") from a window of another connection, calling
// `serve` first and meanwhile so that the owner can claim and answer; returns the bytes it
// received, or empty when the owner refused or did not answer in 2 seconds.
std::optional<std::string> convert_selection(const char* selection, const char* target,
                                             const std::function<void()>& serve);

}  // namespace tovrel::testing
