// The browser opener on Windows: ShellExecuteW hands the address, converted
// from UTF-8, whole to the handler registered for its scheme. A scheme of the
// test's own points at url_recorder.exe, which writes down what it received.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "kit/desktop.h"

namespace tovrel::kit {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t scheme_key[] = L"Software\\Classes\\tovrel-test-url";

bool is_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Windows merges the user's classes into the ones the shell reads; Wine reads
// the machine's only.
HKEY classes_root() { return is_wine() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

fs::path own_folder() {
  std::wstring file(32768, L'\0');
  file.resize(GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size())));
  return fs::path(file).parent_path();
}

void set_value(const wchar_t* subkey, const wchar_t* name, const std::wstring& value) {
  const std::wstring key = std::wstring(scheme_key) + subkey;
  RegSetKeyValueW(classes_root(), key.c_str(), name, REG_SZ, value.c_str(),
                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

class RegisteredHandler : public ::testing::Test {
 protected:
  RegisteredHandler()
      : log_(fs::temp_directory_path() / ("kit_url_" + std::to_string(GetCurrentProcessId()))) {
    fs::remove(log_);
    set_value(L"", nullptr, L"URL:tovrel-test-url");
    set_value(L"", L"URL Protocol", L"");
    set_value(L"\\shell\\open\\command", nullptr,
              L"\"" + (own_folder() / "url_recorder.exe").wstring() + L"\" \"" + log_.wstring() +
                  L"\" \"%1\"");
  }
  ~RegisteredHandler() override {
    RegDeleteTreeW(classes_root(), scheme_key);
    fs::remove(log_);
  }
  std::string wait_for_log() const {
    for (int i = 0; i < 1000 && !fs::exists(log_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ostringstream text;
    text << std::ifstream(log_, std::ios::binary).rdbuf();
    return text.str();
  }

 private:
  fs::path log_;
};

TEST_F(RegisteredHandler, ReceivesTheAddressWhole) {
  // Shell metacharacters and Persian letters; no '"', which a URL never holds
  // and which the handler's own command line could not quote.
  const std::string url = "tovrel-test-url://kestanor.example/a?b=1&c=$(x);d|e^f'g %20/قیمت";
  open_in_browser(url);
  EXPECT_EQ(wait_for_log(), url);
}

BOOL CALLBACK note_own_visible_window(HWND window, LPARAM count) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && IsWindowVisible(window) != 0) {
    ++*reinterpret_cast<int*>(count);
  }
  return TRUE;
}

// An address no handler takes: the shell must not stop for the user (an
// error box of its own would block the call, or stay on the screen).
TEST(OpenInBrowser, WithoutAHandlerReturnsAtOnceAndShowsNothing) {
  const auto start = std::chrono::steady_clock::now();
  open_in_browser("tovrel-no-such-scheme://kestanor.example/");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int windows = 0;
  EnumWindows(note_own_visible_window, reinterpret_cast<LPARAM>(&windows));
  EXPECT_EQ(windows, 0);
}

}  // namespace
}  // namespace tovrel::kit
