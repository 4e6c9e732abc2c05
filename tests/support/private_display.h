// A display for the test and benchmark programs that open windows: when
// DISPLAY is not set, a private Xvfb (-noreset, 1920x1080x24 unless told
// another size) for the life of this object.
#pragma once

#include <sys/types.h>

namespace tovrel::testing {

class PrivateDisplay {
 public:
  // Starts Xvfb and sets DISPLAY unless DISPLAY is set already; throws
  // std::runtime_error when Xvfb does not start.
  PrivateDisplay() : PrivateDisplay(1920, 1080) {}
  // The same with a screen of `width` x `height` pixels.
  PrivateDisplay(int width, int height);
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

 private:
  pid_t server_ = -1;
};

}  // namespace tovrel::testing
