// What a user and a window manager do to the program's windows from outside:
// clicks through the XTEST extension, and the close request a window manager
// sends. Each call opens a display connection of its own, so a thread other
// than the one running Tk may use them while Tk is blocked.
#pragma once

#include <chrono>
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

}  // namespace tovrel::testing
