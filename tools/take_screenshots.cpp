// Takes the screenshots in docs/: the main window against a local HTTPS feed
// (the tests' good feed, and a status document naming a newer version, so
// that the footer notice shows), in the dark appearance and, after one press
// of the theme button, in the light one; and the result box with each of the
// four verdicts. Runs on a private Xvfb when DISPLAY is not set, and reads
// the window's pixels back from the X server.
//
// Usage: take_screenshots <docs-dir>
//   writes screenshot-dark.png, screenshot-light.png and
//   screenshot-verdicts.png into <docs-dir>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/tovrel_app.h"
#include "kit/palette.h"
#include "kit/tcl_call.h"
#include "kit/tk_bridge.h"
#include "support/https_test_server.h"
#include "support/private_display.h"

// Xlib's macros clash with the kit's names; it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tk.h>

namespace {

struct WindowArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Returns the area of the Tk window `path` inside the main window.
WindowArea region_of(Tcl_Interp* interp, const std::string& path) {
  const auto number = [&](const char* what, const std::string& window) {
    return std::stoi(tovrel::kit::tcl_call(interp, {"winfo", what, window}));
  };
  return {number("rootx", path) - number("rootx", "."),
          number("rooty", path) - number("rooty", "."), number("width", path),
          number("height", path)};
}

// Returns a new photo image holding what the X server shows of `region` of
// the main window.
std::string capture(tovrel::app::TovrelApp& app, const WindowArea& region) {
  Tcl_Interp* interp = app.interp();
  app.update();
  Display* display = Tk_Display(Tk_MainWindow(interp));
  XSync(display, False);
  const auto window = static_cast<Window>(
      std::stoul(tovrel::kit::tcl_call(interp, {"winfo", "id", "."}), nullptr, 16));
  XImage* image =
      XGetImage(display, window, region.x, region.y, static_cast<unsigned>(region.width),
                static_cast<unsigned>(region.height), AllPlanes, ZPixmap);
  if (image == nullptr) throw std::runtime_error("the window's pixels could not be read");
  std::vector<unsigned char> rgba(static_cast<std::size_t>(region.width * region.height * 4));
  for (int y = 0; y < region.height; ++y) {
    for (int x = 0; x < region.width; ++x) {
      // Xvfb's 24-bit TrueColor: 8 bits each of red, green and blue.
      const unsigned long pixel = XGetPixel(image, x, y);
      unsigned char* out = &rgba[static_cast<std::size_t>((y * region.width + x) * 4)];
      out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
      out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
      out[2] = static_cast<unsigned char>(pixel & image->blue_mask);
      out[3] = 255;
    }
  }
  XDestroyImage(image);
  const std::string photo = tovrel::kit::tcl_call(interp, {"image", "create", "photo"});
  if (!tovrel::kit::detail::put_rgba(interp, photo.c_str(), rgba.data(), region.width,
                                     region.height)) {
    throw std::runtime_error("the screenshot could not be made");
  }
  return photo;
}

void write_png(Tcl_Interp* interp, const std::string& photo, const std::string& file) {
  tovrel::kit::tcl_call(interp, {photo, "write", file, "-format", "png"});
  tovrel::kit::tcl_call(interp, {"image", "delete", photo});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: take_screenshots <docs-dir>\n");
    return 2;
  }
  const std::string directory = argv[1];
  try {
    tovrel::testing::PrivateDisplay private_display;
    tovrel::testing::HttpsTestServer server;
    server.serve_feed_and_status(tovrel::testing::good_feed_document(), R"({"version":"1.5.0"})");

    tovrel::kit::set_appearance_mode(tovrel::kit::Appearance::Dark);
    tovrel::kit::set_default_color_theme("blue");
    tovrel::app::AppSettings settings = tovrel::app::AppSettings::built_in();
    settings.price_domain = server.domain();
    settings.status_url = server.url("status.localhost", "/status.json");
    settings.test_ca_file = server.ca_file();
    settings.local_time = [] { return std::pair<int, int>{9, 5}; };
    tovrel::app::TovrelApp app(std::move(settings));
    Tcl_Interp* interp = app.interp();
    const WindowArea whole = region_of(interp, ".");
    write_png(interp, capture(app, whole), directory + "/screenshot-dark.png");

    // The four verdicts, one under the other: the result box of the Emami
    // coin at an ounce of 4,000 and a dollar of 110,000 (real price
    // 103,551,803) for four coin prices.
    const std::string verdicts = tovrel::kit::tcl_call(interp, {"image", "create", "photo"});
    const WindowArea box = region_of(interp, app.result_label->path());
    int top = 0;
    for (const char* coin_price : {"120,000,000", "110,000,000", "100,000,000", "90,000,000"}) {
      app.set_text_of("gold_price", "4,000");
      app.set_text_of("dollar_price", "110,000");
      app.set_text_of("coin_price", coin_price);
      app.calculate_button->invoke();
      const std::string shot = capture(app, box);
      tovrel::kit::tcl_call(interp, {verdicts, "copy", shot, "-to", 0, top});
      tovrel::kit::tcl_call(interp, {"image", "delete", shot});
      top += box.height;
    }
    write_png(interp, verdicts, directory + "/screenshot-verdicts.png");

    app.fetch_prices();
    app.theme_button->invoke();
    write_png(interp, capture(app, whole), directory + "/screenshot-light.png");
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "take_screenshots: %s\n", error.what());
    return 1;
  }
}
