// The window icon read from "Tovrel.ico" beside the program.
#include <cstdint>
#include <fstream>

#include "app_fixture.h"

#ifdef _WIN32
#include <windows.h>
#else
// Xlib's macros clash with our names; it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <tk.h>
#endif

namespace tovrel::testing {
namespace {

// Tk keeps a default icon per display (on Windows, per process), so within
// one test program the tests without an icon run before the one that sets it.
class IconTest : public AppTest {
 protected:
#ifdef _WIN32
  // Whether the frame was handed an icon of the program's, its own or its
  // class's: Tk's frames show Tk's own icon (the "tk" icon of the module
  // that registered their class) until then.
  bool has_icon() {
    const auto frame = reinterpret_cast<HWND>(
        static_cast<std::uintptr_t>(std::stoull(call({"wm", "frame", "."}), nullptr, 16)));
    if (SendMessageW(frame, WM_GETICON, ICON_BIG, 0) != 0) return true;
    const auto tk_module = reinterpret_cast<HINSTANCE>(GetClassLongPtrW(frame, GCLP_HMODULE));
    const auto shown = reinterpret_cast<HICON>(GetClassLongPtrW(frame, GCLP_HICON));
    return shown != nullptr && shown != LoadIconW(tk_module, L"tk");
  }
#else
  // Whether the window manager was handed an icon: _NET_WM_ICON on Tk's
  // wrapper, the X parent of the main window.
  bool has_icon() {
    Display* display = Tk_Display(Tk_MainWindow(app->interp()));
    const auto inner = static_cast<Window>(std::stoul(call({"winfo", "id", "."}), nullptr, 16));
    Window root = 0;
    Window frame = 0;
    Window* children = nullptr;
    unsigned int child_count = 0;
    XQueryTree(display, inner, &root, &frame, &children, &child_count);
    if (children != nullptr) XFree(children);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, frame, XInternAtom(display, "_NET_WM_ICON", False), 0, 1, False,
                       AnyPropertyType, &type, &format, &items, &remaining, &data);
    if (data != nullptr) XFree(data);
    return items > 0;
  }
#endif
};

TEST_F(IconTest, BrokenIconFileLeavesTheDefaultIcon) {
  std::ofstream(icon_directory / "Tovrel.ico") << "not an icon";
  all_mirrors(closed_reply());
  start();
  EXPECT_FALSE(has_icon());
}

TEST_F(IconTest, IconBesideTheProgramIsUsedAndItsAbsenceIsSilent) {
  all_mirrors(closed_reply());
  start();
  EXPECT_FALSE(has_icon());
  app.reset();
  messages.clear();

  std::filesystem::copy_file(TOVREL_SOURCE_DIR "/assets/Tovrel.ico", icon_directory / "Tovrel.ico");
  start();
  EXPECT_TRUE(has_icon());
  EXPECT_EQ(messages.size(), 1U);  // only the price read's own message
}

}  // namespace
}  // namespace tovrel::testing
