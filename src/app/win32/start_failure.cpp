#include "app/win32/start_failure.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace tovrel::app::win32 {
namespace {

constexpr std::size_t kKeptBytes = 16 * 1024;

// UTF-8 to UTF-16; bytes that are not UTF-8 become U+FFFD.
std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

}  // namespace

ErrorOutputCopy::ErrorOutputCopy() {
  int ends[2];
  if (_pipe(ends, 4096, _O_BINARY | _O_NOINHERIT) != 0) return;
  std::fflush(stderr);
  original_ = _dup(2);
  if (_dup2(ends[1], 2) != 0) {
    _close(ends[0]);
    _close(ends[1]);
    if (original_ >= 0) _close(original_);
    original_ = -1;
    return;
  }
  _close(ends[1]);
  is_copying_ = true;
  reader_ = std::thread([this, from = ends[0]] { pass_on(from); });
}

ErrorOutputCopy::~ErrorOutputCopy() { finish(); }

void ErrorOutputCopy::pass_on(int from) {
  char buffer[4096];
  for (;;) {
    const int count = _read(from, buffer, sizeof buffer);
    if (count <= 0) break;
    if (original_ >= 0) _write(original_, buffer, static_cast<unsigned>(count));
    const std::lock_guard<std::mutex> lock(mutex_);
    text_.append(buffer, static_cast<std::size_t>(count));
    if (text_.size() > kKeptBytes) text_.erase(0, text_.size() - kKeptBytes);
  }
  _close(from);
}

std::string ErrorOutputCopy::finish() {
  if (is_copying_) {
    is_copying_ = false;
    std::fflush(stderr);
    // Closing the pipe's last writing end ends the reader once it has passed
    // on the rest, which it writes to the original, so that stays open until then.
    if (original_ >= 0) {
      _dup2(original_, 2);
    } else {
      _close(2);
    }
    reader_.join();
    if (original_ >= 0) _close(original_);
    original_ = -1;
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

void show_start_failure(const std::string& details) {
  // Each line in an embedding of its direction: Persian right to left, the
  // details (often English) left to right. MB_RTLREADING alone makes the box
  // right to left on Windows, but not every renderer honours it (Wine's does
  // not), and a line break ends an embedding. A Persian line ends in a
  // right-to-left mark, which keeps its stop at the left end also where the
  // box wraps it, beyond the embedding.
  const auto right_to_left = [](const std::wstring& line) {
    return L"\u202B" + line + L"\u200F\u202C";
  };
  std::wstring text =
      right_to_left(L"برنامه اجرا نشد.") + L"\n\n" +
      right_to_left(
          L"ممکن است فایل‌های برنامه ناقص باشند؛ برنامه را دوباره نصب کنید.");
  std::wstring lines = wide(details);
  while (!lines.empty() && (lines.back() == L'\n' || lines.back() == L'\r')) lines.pop_back();
  if (!lines.empty()) {
    text += L"\n\n" + right_to_left(L"جزئیات:");
    std::size_t start = 0;
    while (start <= lines.size()) {
      std::size_t end = lines.find(L'\n', start);
      if (end == std::wstring::npos) end = lines.size();
      std::wstring line = lines.substr(start, end - start);
      if (!line.empty() && line.back() == L'\r') line.pop_back();
      text += L"\n\u202A" + line + L"\u202C";
      start = end + 1;
    }
  }
  MessageBoxW(nullptr, text.c_str(), L"Tovrel",
              MB_OK | MB_ICONERROR | MB_RTLREADING | MB_RIGHT | MB_SETFOREGROUND);
}

}  // namespace tovrel::app::win32
