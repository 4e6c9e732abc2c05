// A program file that cannot start, as a Windows user meets it: bin\ copied
// without lib\ beside it. The program must say why in a Persian message box
// and still on standard error, and end with status 1 once the box is closed.
#include <windows.h>
// (gtest after windows.h, as in the other Windows tests)
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The message box of process ID, or nothing.
HWND message_box_of(DWORD id) {
  struct Search {
    DWORD id;
    HWND found;
  } search{id, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* wanted = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (owner != wanted->id || std::wstring(name) != L"#32770") return TRUE;
        wanted->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string read_all(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD count = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) && count > 0) {
    text.append(buffer, count);
  }
  return text;
}

TEST(StartFailure, ShowsWhyInAPersianMessageBoxAndOnStandardError) {
  const char* staged = std::getenv("TOVREL_WIN_BIN");
  ASSERT_NE(staged, nullptr);
  const fs::path copy = fs::temp_directory_path() / "tovrel-bin-only" / "bin";
  fs::remove_all(copy.parent_path());
  fs::create_directories(copy);
  fs::copy(staged, copy, fs::copy_options::recursive);

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inheritable, 0));
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = write_end;
  std::wstring command = L"\"" + (copy / "tovrel.exe").wstring() + L"\"";
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             copy.c_str(), &startup, &process));
  CloseHandle(write_end);

  HWND box = nullptr;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (box == nullptr && std::chrono::steady_clock::now() < give_up &&
         WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    box = message_box_of(process.dwProcessId);
  }
  std::wstring text;
  if (box != nullptr) {
    // A message box's text is its static control 0xFFFF. The box's window
    // is listed before its controls are made: wait for the text.
    while (text.empty() && std::chrono::steady_clock::now() < give_up) {
      wchar_t buffer[4096] = {};
      if (GetDlgItemTextW(box, 0xFFFF, buffer, 4096) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      text = buffer;
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process.hProcess, 2);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  const std::string error_output = read_all(read_end);
  CloseHandle(read_end);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  fs::remove_all(copy.parent_path());

  ASSERT_NE(box, nullptr) << "no message box; standard error: " << error_output;
  EXPECT_TRUE(ended);
  EXPECT_EQ(status, 1U);
  // Tcl's own words about its missing script library, after the Persian
  // sentences, in both places. (The box's lines carry direction marks and
  // embeddings, U+200F and U+202A..U+202C, which are left out here.)
  std::erase_if(text,
                [](wchar_t c) { return c == L'\u200F' || (c >= L'\u202A' && c <= L'\u202C'); });
  EXPECT_EQ(
      text.rfind(
          L"برنامه اجرا نشد.\n\n"
          L"ممکن است فایل‌های برنامه ناقص باشند؛ برنامه را دوباره نصب کنید.\n\n"
          L"جزئیات:\n",
          0),
      0U)
      << text;
  EXPECT_NE(text.find(L"init.tcl"), std::wstring::npos) << text;
  EXPECT_NE(error_output.find("init.tcl"), std::string::npos) << error_output;
}

}  // namespace
