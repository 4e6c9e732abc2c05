// A display for the test and benchmark programs that open windows: when
// DISPLAY is not set, a private Xvfb (-noreset, 1920x1080x24 unless told
// another size) for the life of this object, publishing an Xft.dpi resource
// as a scaled desktop does when told one.
#pragma once

#include <sys/types.h>

namespace tovrel::testing {

class PrivateDisplay {
 public:
  // Starts Xvfb and sets DISPLAY unless DISPLAY is set already; throws
  // std::runtime_error when Xvfb does not start.
  PrivateDisplay() : PrivateDisplay(1920, 1080) {}
  // The same with a screen of `width` x `height` pixels and, when `xft_dpi`
  // is not 0, the resource "Xft.dpi" of that value (the RESOURCE_MANAGER
  // property, which programs read when they open the display).
  PrivateDisplay(int width, int height, int xft_dpi = 0);
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

 private:
  pid_t server_ = -1;
};

}  // namespace tovrel::testing
