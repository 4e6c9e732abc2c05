/*
 * Implements win_input.h with Win32 calls; each of its three window functions builds on one search
 * that enumerates every top-level window and keeps those owned by this process that are visible,
 * of class "TkTopLevel" and titled exactly as asked. Titles are read as UTF-16 and turned into
 * UTF-8 so they compare with the std::string titles callers pass. Nothing is cached between calls,
 * so each call sees the windows as they are then.
 */
#include "support/win_input.h"

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <thread>
#include <vector>

namespace tovrel::testing {
namespace {

// The first call, with no buffer, returns the byte count needed; the second fills a string of that
// size. Empty text gives 0 and an empty string.
std::string utf8_of(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

std::string text_of(HWND window) {
  // One extra slot for the terminating null GetWindowTextW writes; the resize to the count it
  // copied drops that null and any slack if the title shrank in between.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return utf8_of(text);
}

// Visible Tk top-level windows (Tk's frames) of this process with this title.
std::vector<HWND> own_windows(const std::string& title) {
  struct Search {
    std::string title;
    std::vector<HWND> found;
  } search{title, {}};
  // The callback gets the Search through LPARAM and always returns TRUE, so every window is
  // visited and all matches are collected.
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& wanted = *reinterpret_cast<Search*>(data);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        char name[256] = {};
        GetClassNameA(window, name, sizeof name);
        if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
            std::string_view(name) == "TkTopLevel" && text_of(window) == wanted.title) {
          wanted.found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

void click_at(int x, int y, int count) {
  // The pointer is moved once; each pass then sends a down and up pair in one SendInput call.
  SetCursorPos(x, y);
  for (int i = 0; i < count; ++i) {
    INPUT input[2] = {};
    input[0].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].type = INPUT_MOUSE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
  }
}

int ask_windows_to_close(const std::string& title) {
  const auto windows = own_windows(title);
  // PostMessageW does not wait for the window to handle WM_CLOSE, so the count is of windows
  // asked, not closed.
  for (HWND window : windows) PostMessageW(window, WM_CLOSE, 0, 0);
  return static_cast<int>(windows.size());
}

bool wait_for_window(const std::string& title, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The deadline is checked only after a failed search, so a timeout of 0 still searches once;
  // polling is every 20 ms.
  while (own_windows(title).empty()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string window_text(unsigned long long window) {
  return text_of(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)));
}

}  // namespace tovrel::testing
