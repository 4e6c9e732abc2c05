// Gives GUI tests a display: when DISPLAY is not set, starts a private Xvfb
// (-noreset, 1920x1080x24) for the test program's life and points DISPLAY at it.
#pragma once

namespace tovrel::testing {

// Installs the GoogleTest environment that provides the display.
void require_display();

}  // namespace tovrel::testing
