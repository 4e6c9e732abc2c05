// The desktop on Windows: the browser through the shell's "open" verb.
#include <windows.h>
// shellapi.h needs the types windows.h declares, so it comes second.
#include <shellapi.h>

#include <ctime>
#include <string>

#include "kit/desktop.h"

namespace tovrel::kit {

void open_in_browser(const std::string& url) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, url.c_str(), -1, nullptr, 0);
  if (length <= 0) return;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, url.c_str(), -1, wide.data(), length);
  ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::filesystem::path program_directory() {
  std::wstring file(32768, L'\0');
  file.resize(GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size())));
  return std::filesystem::path(file).parent_path();
}

std::pair<int, int> local_time() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  return {local.tm_hour, local.tm_min};
}

Desktop desktop() { return Desktop::Windows; }

}  // namespace tovrel::kit
