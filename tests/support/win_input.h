// The Windows counterparts of x_input.h: what a user and the system do to the
// program's windows from outside, through the system's input queue and
// window messages. A thread other than the one running Tk may use them while
// Tk is blocked.
#pragma once

#include <chrono>
#include <string>

namespace tovrel::testing {

// Moves the pointer to (x, y) on the screen and clicks the left button there
// `count` times, through the system's input queue.
void click_at(int x, int y, int count = 1);

// Posts WM_CLOSE, as the close box does, to every visible Tk top-level window
// of this process with this title; returns how many it asked.
int ask_windows_to_close(const std::string& title);

// Waits until a visible Tk top-level window with this title exists in this
// process; false after `timeout`.
bool wait_for_window(const std::string& title, std::chrono::milliseconds timeout);

// The text of the window whose handle is `window` (as Tk's `wm frame` gives
// it), as UTF-8: what the taskbar and the window switcher show.
std::string window_text(unsigned long long window);

}  // namespace tovrel::testing
