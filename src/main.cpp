// Program entry: program-wide settings, the one main window, its event loop.
#include <cstdio>
#include <exception>

#include "app/tovrel_app.h"
#include "kit/palette.h"

int main() {
  try {
    tovrel::kit::set_appearance_mode(tovrel::kit::Appearance::Dark);
    tovrel::kit::set_default_color_theme("blue");
    tovrel::app::TovrelApp app;
    app.mainloop();
    return 0;
  } catch (const tovrel::kit::DisplayError& error) {
    std::fprintf(stderr, "tovrel: cannot open the window: %s\n", error.what());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tovrel: %s\n", error.what());
  }
  return 1;
}
