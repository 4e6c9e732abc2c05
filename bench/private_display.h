// A display for the benchmark programs that open windows: when DISPLAY is
// not set, a private Xvfb (-noreset) for the program's life.
#pragma once

#include <sys/types.h>

namespace tovrel::bench {

class PrivateDisplay {
 public:
  // Starts Xvfb and sets DISPLAY unless DISPLAY is set already; throws
  // std::runtime_error when Xvfb does not start.
  PrivateDisplay();
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

 private:
  pid_t server_ = -1;
};

}  // namespace tovrel::bench
