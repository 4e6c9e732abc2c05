/*
 * Implements x_input.h with Xlib and the XTEST extension; each public call opens its own display
 * through open_display, which throws when there is none, and the unique_ptr closes it on return or
 * on a throw. Windows are found by scanning the root's direct children for a WM_CLASS class match,
 * which wait_for_window and ask_windows_to_close share. top_level_property and convert_selection
 * work as in x_client.cpp, except that here a failed connection throws instead of returning empty
 * and 32-bit properties keep their bytes.
 */
#include "support/x_input.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tovrel::testing {
namespace {

using DisplayHandle = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

DisplayHandle open_display() {
  DisplayHandle display(XOpenDisplay(nullptr), XCloseDisplay);
  if (display == nullptr) throw std::runtime_error("cannot open the display");
  return display;
}

bool has_class(Display* display, Window window, const std::string& window_class) {
  XClassHint hint{};
  // XGetClassHint returns 0 when WM_CLASS is not set; otherwise both strings are freed whether or
  // not the class matched.
  if (XGetClassHint(display, window, &hint) == 0) return false;
  const bool matches = hint.res_class != nullptr && window_class == hint.res_class;
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  return matches;
}

// Top-level windows (children of the root: there is no window manager to
// reparent them) of this class.
std::vector<Window> windows_of_class(Display* display, const std::string& window_class) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> found;
  // Only direct children of the root are examined; if XQueryTree fails the list is empty.
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return found;
  }
  for (unsigned int i = 0; i < count; ++i) {
    if (has_class(display, children[i], window_class)) found.push_back(children[i]);
  }
  if (children != nullptr) XFree(children);
  return found;
}

std::optional<PropertyValue> read_property(Display* display, Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1L << 20, False, AnyPropertyType, &type,
                         &format, &items, &remaining, &data) != Success ||
      type == 0) {
    if (data != nullptr) XFree(data);
    return std::nullopt;
  }
  PropertyValue value;
  char* type_name = XGetAtomName(display, type);
  value.type = type_name != nullptr ? type_name : "";
  if (type_name != nullptr) XFree(type_name);
  if (format == 8 && data != nullptr) value.bytes.assign(reinterpret_cast<char*>(data), items);
  // Xlib hands 32-bit items out as longs.
  if (format == 32 && data != nullptr) {
    value.bytes.assign(reinterpret_cast<char*>(data), items * sizeof(long));
  }
  if (data != nullptr) XFree(data);
  return value;
}

}  // namespace

void click_at(int x, int y, int count) {
  const DisplayHandle display = open_display();
  // Screen -1 means the pointer's current screen; the motion comes first so the clicks land at (x,
  // y).
  XTestFakeMotionEvent(display.get(), -1, x, y, CurrentTime);
  for (int i = 0; i < count; ++i) {
    // Button 1 is pressed and released with no delay between, once per count.
    XTestFakeButtonEvent(display.get(), 1, True, CurrentTime);
    XTestFakeButtonEvent(display.get(), 1, False, CurrentTime);
  }
  // XSync blocks until the server has processed every faked event, which is what lets callers
  // return knowing the clicks were taken.
  XSync(display.get(), False);
}

int ask_windows_to_close(const std::string& window_class) {
  const DisplayHandle display = open_display();
  const Atom protocols = XInternAtom(display.get(), "WM_PROTOCOLS", False);
  const Atom delete_window = XInternAtom(display.get(), "WM_DELETE_WINDOW", False);
  const std::vector<Window> windows = windows_of_class(display.get(), window_class);
  for (const Window window : windows) {
    // A WM_PROTOCOLS ClientMessage with format 32: data.l[0] names WM_DELETE_WINDOW and data.l[1]
    // is the timestamp. With no event mask the event goes to the client that created the window.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display.get(), window, False, NoEventMask, &event);
  }
  XSync(display.get(), False);
  return static_cast<int>(windows.size());
}

bool wait_for_window(const std::string& window_class, std::chrono::milliseconds timeout) {
  const DisplayHandle display = open_display();
  const auto end = std::chrono::steady_clock::now() + timeout;
  // Unlike the Windows version, a timeout of 0 makes no check at all. IsViewable needs the window
  // and all its ancestors mapped, so a window merely created does not count; polling is every 10
  // ms.
  while (std::chrono::steady_clock::now() < end) {
    for (const Window window : windows_of_class(display.get(), window_class)) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display.get(), window, &attributes) != 0 &&
          attributes.map_state == IsViewable) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::optional<PropertyValue> top_level_property(unsigned long window, const char* name) {
  const DisplayHandle display = open_display();
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int child_count = 0;
  // Only the parent matters; the children list is freed unused.
  if (XQueryTree(display.get(), window, &root, &parent, &children, &child_count) == 0) {
    return std::nullopt;
  }
  if (children != nullptr) XFree(children);
  // The atom is created when missing, so an unknown name reads as not set.
  return read_property(display.get(), parent, XInternAtom(display.get(), name, False));
}

std::optional<std::string> convert_selection(const char* selection, const char* target,
                                             const std::function<void()>& serve) {
  const DisplayHandle display = open_display();
  const Window window =
      XCreateSimpleWindow(display.get(), DefaultRootWindow(display.get()), 0, 0, 1, 1, 0, 0, 0);
  const Atom property = XInternAtom(display.get(), "TOVREL_TEST_PASTE", False);
  // Creating the window and interning the atom come first, so this serve runs before the request
  // is sent.
  serve();  // the owner's claim may still wait in its output buffer
  XConvertSelection(display.get(), XInternAtom(display.get(), selection, False),
                    XInternAtom(display.get(), target, False), property, window, CurrentTime);
  XFlush(display.get());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::optional<std::string> received;
  // Polls without blocking for up to 2 seconds, serving the owner before each check and sleeping 2
  // ms after a miss.
  while (std::chrono::steady_clock::now() < deadline) {
    serve();
    XEvent event;
    if (XCheckTypedWindowEvent(display.get(), window, SelectionNotify, &event)) {
      // None means the owner refused the conversion; received stays empty and the loop stops
      // either way.
      if (event.xselection.property != None) {
        const auto value = read_property(display.get(), window, property);
        if (value) received = value->bytes;
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  XDestroyWindow(display.get(), window);
  return received;
}

}  // namespace tovrel::testing
