// Stand-in URL handler for the Windows browser-opener test: writes the
// address it was given (its second argument) as UTF-8 into the file named by
// its first, through a temporary name so that a reader never sees half.
#include <windows.h>
// shellapi.h needs the types windows.h declares, so it comes second.
#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count != 3) return 2;
  const std::wstring address = arguments[2];
  const int length = WideCharToMultiByte(
      CP_UTF8, 0, address.c_str(), static_cast<int>(address.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, address.c_str(), static_cast<int>(address.size()), text.data(),
                      length, nullptr, nullptr);
  const std::filesystem::path file = arguments[1];
  std::filesystem::path part = file;
  part += L".part";
  std::ofstream(part, std::ios::binary) << text;
  std::filesystem::rename(part, file);
  LocalFree(arguments);
  return 0;
}
