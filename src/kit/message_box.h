// The modal error message box, laid out right to left: the icon at the
// right, the message right-aligned and wrapped in logical order (the line
// breaking is core's), one button that Return, Space or Escape also press.
#pragma once

#include <filesystem>
#include <string_view>

namespace tovrel::kit {

class RootWindow;

// Shows the box over `root` with `title` and `message`, and the icon of
// `icon_file` where the kit sets icons itself; returns when it is closed, or
// when the window is.
void show_message_box(RootWindow& root, std::string_view title, std::string_view message,
                      const std::filesystem::path& icon_file);

}  // namespace tovrel::kit
