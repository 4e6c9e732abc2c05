// Opening an address in the system's browser.
#include <cerrno>
#include <string>

#include "kit/root_window.h"

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs the types windows.h declares, so it comes second.
#include <shellapi.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tovrel::kit {

#ifdef _WIN32

void open_in_browser(const std::string& url) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, url.c_str(), -1, nullptr, 0);
  if (length <= 0) return;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, url.c_str(), -1, wide.data(), length);
  ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

#else

void open_in_browser(const std::string& url) {
  // Everything the children need is made before forking: between fork and
  // exec only async-signal-safe calls are allowed.
  std::string program = "xdg-open";
  std::string address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
  const int null_device = open("/dev/null", O_RDWR | O_CLOEXEC);
  // Fork twice: the middle child ends at once and is reaped here, so the
  // opener is adopted by init and never becomes our zombie or blocks us.
  const pid_t middle = fork();
  if (middle == 0) {
    if (fork() == 0) {
      if (null_device >= 0) {
        dup2(null_device, STDIN_FILENO);
        dup2(null_device, STDOUT_FILENO);
        dup2(null_device, STDERR_FILENO);
      }
      execvp(argv[0], argv);
      _exit(127);
    }
    _exit(0);
  }
  if (null_device >= 0) close(null_device);
  if (middle > 0) {
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

#endif

}  // namespace tovrel::kit
