/*
 * Starts a private Xvfb when DISPLAY is unset, learns its display number through a pipe, sets
 * DISPLAY for this process and can write an Xft.dpi resource on its root window. The destructor
 * stops and reaps only a server it started; server_ stays -1 otherwise.
 */
#include "support/private_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tovrel::testing {

namespace {

void publish_xft_dpi(int dpi) {
  // nullptr makes Xlib use the DISPLAY the constructor just set.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) throw std::runtime_error("the private Xvfb does not answer");
  // e.g. 144 gives "Xft.dpi:\t144\n", which replaces the whole RESOURCE_MANAGER property.
  const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
  XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  XCloseDisplay(display);
}

}  // namespace

PrivateDisplay::PrivateDisplay(int width, int height, int xft_dpi) {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') return;
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  server_ = fork();
  if (server_ < 0) throw std::runtime_error("fork failed");
  if (server_ == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Xvfb's start-up chatter stays out of the test output where /dev/null opens.
    if (const int null_fd = open("/dev/null", O_WRONLY); null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    // Xvfb picks a free display number and writes it to the pipe.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-noreset",
           "-nolisten", "tcp", static_cast<char*>(nullptr));
    // Reached only when exec fails; the write end then closes, and the parent reads end of file
    // and throws.
    _exit(127);
  }
  // The parent drops its own write end, so the read loop ends once Xvfb's copy closes.
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start (is it installed?)");
  setenv("DISPLAY", (":" + number).c_str(), 1);
  if (xft_dpi != 0) publish_xft_dpi(xft_dpi);
}

PrivateDisplay::~PrivateDisplay() {
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  waitpid(server_, nullptr, 0);
}

}  // namespace tovrel::testing
