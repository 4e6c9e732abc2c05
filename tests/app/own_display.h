// Runs part of a test in a child process on a display of its own, for checks
// that need a screen of a known size or the screen to themselves.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#ifndef _WIN32
#include "support/private_display.h"
#endif

namespace tovrel::testing {

// On X11 a private Xvfb of `width` x `height` (1920x1080 unless told),
// publishing the resource Xft.dpi when `xft_dpi` is not 0; on Windows the
// desktop the tests were given (Wine's, which the test scripts make
// 1920x1080) at the DPI of the prefix, whatever the size and DPI asked. Ends
// the process with the status `body` returns; run it inside EXPECT_EXIT with
// the "threadsafe" death test style, so that the child starts afresh.
[[noreturn]] inline void exit_on_own_display(const std::function<int()>& body, int width = 1920,
                                             int height = 1080, int xft_dpi = 0) {
  int status = 1;
  {
#ifndef _WIN32
    ::unsetenv("DISPLAY");
    const PrivateDisplay display(width, height, xft_dpi);
#else
    (void)width;
    (void)height;
    (void)xft_dpi;
#endif
    status = body();
  }
  std::fflush(nullptr);
  std::_Exit(status);
}

// gtest reports nothing from a child process: a failed check writes what it
// saw to standard error, which the parent expects empty.
inline void check(bool holds, const std::string& seen) {
  if (!holds) std::fprintf(stderr, "%s\n", seen.c_str());
}

}  // namespace tovrel::testing
