// Takes the screenshots of the main window against a local HTTPS feed (the
// tests' good feed, and a status document naming a newer version, so that the
// footer notice shows):
//   screenshot-dark.png              after start-up, dark appearance
//   screenshot-verdicts.png          the result box with each of the four verdicts
//   screenshot-reading.png           a read under way (the mirror answers late)
//   screenshot-connection-error.png  the message box when no mirror answers
//   screenshot-data-error.png        the message box when the feed holds no price
//   screenshot-light.png             after one press of the theme button
// Reads the pixels back from the screen: the X server's on Linux (a private
// Xvfb when DISPLAY is not set), the Windows desktop's on Windows. On Windows
// the feed server is the host's (see tests/support/https_test_server_remote.cpp).
// A state that cannot be shown is reported and skipped; the exit status is
// then 1. A window larger than the screen is taken as far as the screen
// shows it, as its user sees it.
//
// Usage: take_screenshots [--xft-dpi <dpi>] <dir> [<width>x<height>]
// The size is that of the private Xvfb (1920x1080 unless given), which
// publishes the Xft.dpi resource when given one, as a scaled desktop does.
// On Windows the desktop and its DPI (the prefix's LogPixels) are what they
// are, and both are refused.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/tovrel_app.h"
#include "kit/palette.h"
#include "kit/tcl_call.h"
#include "kit/tk_bridge.h"
#include "support/https_test_server.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "support/private_display.h"
// Xlib's macros clash with the kit's names; it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

using tovrel::kit::tcl_call;
using namespace std::chrono_literals;

// An area of the screen.
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct Pixels {
  Area area;
  std::vector<unsigned char> rgba;
};

// Returns what the screen shows of `area`. Uses no Tcl, so another thread may
// call it while the Tk thread is blocked.
Pixels screen_pixels(const Area& area) {
  Pixels pixels{area, std::vector<unsigned char>(static_cast<std::size_t>(area.width) *
                                                 static_cast<std::size_t>(area.height) * 4)};
#ifdef _WIN32
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = area.width;
  info.bmiHeader.biHeight = -area.height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const bool is_copied =
      bitmap != nullptr && SelectObject(memory, bitmap) != nullptr &&
      BitBlt(memory, 0, 0, area.width, area.height, screen, area.x, area.y, SRCCOPY) != 0;
  if (is_copied) {
    GdiFlush();
    const auto* bgra = static_cast<const unsigned char*>(bits);
    for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
      pixels.rgba[i] = bgra[i + 2];
      pixels.rgba[i + 1] = bgra[i + 1];
      pixels.rgba[i + 2] = bgra[i];
      pixels.rgba[i + 3] = 255;
    }
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!is_copied) throw std::runtime_error("the screen's pixels could not be read");
#else
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) throw std::runtime_error("no X display");
  XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                            static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) {
    XCloseDisplay(display);
    throw std::runtime_error("the screen's pixels could not be read");
  }
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      // Xvfb's 24-bit TrueColor: 8 bits each of red, green and blue.
      const unsigned long pixel = XGetPixel(image, x, y);
      unsigned char* out = &pixels.rgba[static_cast<std::size_t>((y * area.width + x) * 4)];
      out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
      out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
      out[2] = static_cast<unsigned char>(pixel & image->blue_mask);
      out[3] = 255;
    }
  }
  XDestroyImage(image);
  XCloseDisplay(display);
#endif
  return pixels;
}

// The part of the Tk window `path` that lies on the screen: reading pixels
// beyond its edges fails (X11) or gives black (Windows).
Area area_of(Tcl_Interp* interp, const std::string& path) {
  const auto number = [&](const char* what) {
    return std::stoi(tcl_call(interp, {"winfo", what, path}));
  };
  const Area window = {number("rootx"), number("rooty"), number("width"), number("height")};
  const int left = std::max(window.x, 0);
  const int top = std::max(window.y, 0);
  const int right = std::min(window.x + window.width, number("screenwidth"));
  const int bottom = std::min(window.y + window.height, number("screenheight"));
  if (right <= left || bottom <= top) throw std::runtime_error(path + " is off the screen");
  const Area shown = {left, top, right - left, bottom - top};
  if (shown.width != window.width || shown.height != window.height) {
    std::printf("%s: %dx%d of its %dx%d lie on the screen\n", path.c_str(), shown.width,
                shown.height, window.width, window.height);
  }
  return shown;
}

// Returns a new photo image holding `pixels`.
std::string photo_of(Tcl_Interp* interp, const Pixels& pixels) {
  const std::string photo = tcl_call(interp, {"image", "create", "photo"});
  if (!tovrel::kit::detail::put_rgba(interp, photo.c_str(), pixels.rgba.data(), pixels.area.width,
                                     pixels.area.height)) {
    throw std::runtime_error("the screenshot could not be made");
  }
  return photo;
}

// What the screen shows of the Tk window `path` once every drawing is done.
std::string capture(tovrel::app::TovrelApp& app, const std::string& path) {
  app.update();
  // Drawing reaches the screen a moment after Tk has sent it (Wine's X11
  // driver flushes on its own).
  std::this_thread::sleep_for(300ms);
  return photo_of(app.interp(), screen_pixels(area_of(app.interp(), path)));
}

void write_png(Tcl_Interp* interp, const std::string& photo, const std::string& file) {
  tcl_call(interp, {photo, "write", file, "-format", "png"});
  tcl_call(interp, {"image", "delete", photo});
  std::printf("wrote %s\n", file.c_str());
}

// Takes a shot of the message box that a read shows, from inside its wait:
// `after` runs the command registered here once the box is up, which writes
// the box's shot and closes it.
class MessageBoxShot {
 public:
  explicit MessageBoxShot(tovrel::app::TovrelApp& app) : app_(app) {
    Tcl_CreateObjCommand(app.interp(), "take_message_box_shot", &MessageBoxShot::command, this,
                         nullptr);
  }

  // Runs `show` (which opens the box and waits for it to close) and writes
  // the box to `file`; false when no box came.
  bool take(const std::function<void()>& show, const std::string& file) {
    file_ = file;
    is_taken_ = false;
    const std::string timer = tcl_call(app_.interp(), {"after", "1000", "take_message_box_shot"});
    show();
    tcl_call(app_.interp(), {"after", "cancel", timer});
    return is_taken_;
  }

 private:
  static int command(ClientData data, Tcl_Interp* interp, int, Tcl_Obj* const*) {
    auto& self = *static_cast<MessageBoxShot*>(data);
    try {
      // The box is the top-level window other than the main one.
      const std::string children = tcl_call(interp, {"winfo", "children", "."});
      int count = 0;
      const char** paths = nullptr;
      Tcl_SplitList(nullptr, children.c_str(), &count, &paths);
      std::string box;
      for (int i = 0; i < count; ++i) {
        if (tcl_call(interp, {"winfo", "toplevel", paths[i]}) == paths[i] &&
            tcl_call(interp, {"winfo", "viewable", paths[i]}) == "1") {
          box = paths[i];
        }
      }
      Tcl_Free(reinterpret_cast<char*>(paths));
      if (box.empty()) return TCL_OK;
      write_png(interp, capture(self.app_, box), self.file_);
      self.is_taken_ = true;
      // Its destruction ends the box's wait, as closing it does.
      tcl_call(interp, {"destroy", box});
    } catch (const std::exception& error) {
      std::fprintf(stderr, "take_screenshots: message box: %s\n", error.what());
    }
    return TCL_OK;
  }

  tovrel::app::TovrelApp& app_;
  std::string file_;
  bool is_taken_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  int xft_dpi = 0;
  if (arguments.size() >= 2 && arguments[0] == "--xft-dpi") {
    char rest = 0;
    if (std::sscanf(arguments[1].c_str(), "%d%c", &xft_dpi, &rest) != 1 || xft_dpi < 48 ||
        xft_dpi > 480) {
      std::fprintf(stderr, "take_screenshots: not a DPI: %s\n", arguments[1].c_str());
      return 2;
    }
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
#ifdef _WIN32
  const bool takes_display_options = false;
#else
  const bool takes_display_options = true;
#endif
  int screen_width = 1920;
  int screen_height = 1080;
  if (arguments.size() == 2 && takes_display_options) {
    char rest = 0;
    if (std::sscanf(arguments[1].c_str(), "%dx%d%c", &screen_width, &screen_height, &rest) != 2 ||
        screen_width < 200 || screen_height < 200) {
      std::fprintf(stderr, "take_screenshots: not a screen size: %s\n", arguments[1].c_str());
      return 2;
    }
  } else if (arguments.size() != 1 || (xft_dpi != 0 && !takes_display_options)) {
    std::fprintf(stderr, "usage: take_screenshots [--xft-dpi <dpi>] <dir> [<width>x<height>]\n");
    return 2;
  }
  const std::string directory = arguments[0];
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0' && (arguments.size() == 2 || xft_dpi != 0)) {
    std::fprintf(stderr, "take_screenshots: DISPLAY is set: the screen and its DPI are its own\n");
  }
  int status = 0;
  // Runs one state; a state that fails is reported and the others still run.
  const auto state = [&](const char* name, const std::function<void()>& take) {
    try {
      take();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "take_screenshots: %s: %s\n", name, error.what());
      status = 1;
    }
  };
  try {
#ifndef _WIN32
    tovrel::testing::PrivateDisplay private_display(screen_width, screen_height, xft_dpi);
#endif
    tovrel::testing::HttpsTestServer server;
    const std::string good_feed = tovrel::testing::good_feed_document();
    server.serve_feed_and_status(good_feed, R"({"version":"1.5.0"})");

    tovrel::app::AppSettings settings =
        tovrel::app::AppSettings::on_local_server(server.domain(), server.ca_file());
    settings.local_time = [] { return std::pair<int, int>{9, 5}; };
    tovrel::app::TovrelApp app(std::move(settings));
    Tcl_Interp* interp = app.interp();
    const auto file = [&](const char* name) { return directory + "/screenshot-" + name + ".png"; };

    state("dark", [&] { write_png(interp, capture(app, "."), file("dark")); });

    // The four verdicts, one under the other: the result box of the Emami
    // coin at an ounce of 4,000 and a dollar of 110,000 (real price
    // 103,551,803) for four coin prices.
    state("verdicts", [&] {
      const std::string verdicts = tcl_call(interp, {"image", "create", "photo"});
      const std::string box = app.result_label->path();
      int top = 0;
      for (const char* coin_price : {"120,000,000", "110,000,000", "100,000,000", "90,000,000"}) {
        app.set_text_of("gold_price", "4,000");
        app.set_text_of("dollar_price", "110,000");
        app.set_text_of("coin_price", coin_price);
        app.calculate_button->invoke();
        const std::string shot = capture(app, box);
        tcl_call(interp, {verdicts, "copy", shot, "-to", 0, top});
        top += std::stoi(tcl_call(interp, {"image", "height", shot}));
        tcl_call(interp, {"image", "delete", shot});
      }
      write_png(interp, verdicts, file("verdicts"));
    });

    // The read paints its under-way text, then blocks on the last mirror,
    // which answers late; the shot is taken from another thread meanwhile.
    state("reading", [&] {
      tovrel::testing::Reply late;
      late.body = good_feed;
      late.delay = 2000ms;
      server.set_reply("call5.localhost", late);
      server.clear_log();
      app.update();
      const Area whole = area_of(interp, ".");
      std::unique_ptr<Pixels> shot;
      std::string failure;
      std::thread photographer([&] {
        try {
          const auto end = std::chrono::steady_clock::now() + 5s;
          while (server.request_count("call5.localhost") == 0) {
            if (std::chrono::steady_clock::now() > end) throw std::runtime_error("no read began");
            std::this_thread::sleep_for(10ms);
          }
          std::this_thread::sleep_for(500ms);
          shot = std::make_unique<Pixels>(screen_pixels(whole));
        } catch (const std::exception& error) {
          failure = error.what();
        }
      });
      app.fetch_prices();
      photographer.join();
      server.set_reply("call5.localhost", {.body = good_feed});
      if (!shot) throw std::runtime_error(failure);
      write_png(interp, photo_of(interp, *shot), file("reading"));
    });

    MessageBoxShot box_shot(app);
    state("connection-error", [&] {
      for (int mirror = 1; mirror <= 5; ++mirror) {
        server.set_reply("call" + std::to_string(mirror) + ".localhost",
                         {.mode = tovrel::testing::ReplyMode::CloseConnection});
      }
      if (!box_shot.take([&] { app.fetch_prices(); }, file("connection-error"))) {
        throw std::runtime_error("no message box showed");
      }
    });
    state("data-error", [&] {
      server.serve_feed_and_status(tovrel::testing::feed_with({{"tgju_gold_irg18", "\"0\""}}),
                                   R"({"version":"1.5.0"})");
      if (!box_shot.take([&] { app.fetch_prices(); }, file("data-error"))) {
        throw std::runtime_error("no message box showed");
      }
    });

    state("light", [&] {
      server.serve_feed_and_status(good_feed, R"({"version":"1.5.0"})");
      app.fetch_prices();
      app.theme_button->invoke();
      write_png(interp, capture(app, "."), file("light"));
    });
    return status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "take_screenshots: %s\n", error.what());
    return 1;
  }
}
