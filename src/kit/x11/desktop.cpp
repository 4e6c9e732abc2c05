// The desktop on X11: the browser through xdg-open.
#include "kit/desktop.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

namespace tovrel::kit {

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

std::filesystem::path program_directory() {
  return std::filesystem::canonical("/proc/self/exe").parent_path();
}

std::pair<int, int> local_time() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_hour, local.tm_min};
}

Desktop desktop() { return Desktop::X11; }

}  // namespace tovrel::kit
