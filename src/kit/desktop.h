// What the program asks of the desktop it runs on, beside its window: the
// browser, its own file's place, the local time, and which kind of desktop
// it is. x11/desktop.cpp and win32/desktop.cpp answer.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

namespace tovrel::kit {

// Opens `url` in the system's web browser without a shell; reports nothing.
void open_in_browser(const std::string& url);

// Returns the directory of the running program file, links resolved.
std::filesystem::path program_directory();

// Returns the local time as {hour, minute}.
std::pair<int, int> local_time();

// The kinds of desktop the kit is built for: their font systems offer
// different faces, so a program may name different look-alikes for each.
enum class Desktop { X11, Windows };
Desktop desktop();

}  // namespace tovrel::kit
