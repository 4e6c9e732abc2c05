/*
 * Implements x_client.h over Xlib, each public call opening a connection of its own through
 * Connection, which closes it on return, so calls share no state. top_level_property goes from
 * Tk's window up to its X parent and reads one property there. convert_selection makes a 1×1
 * window to receive a selection conversion and polls for the answer, calling the caller's serve
 * before and between polls so the owner, which may run on this thread, can claim and reply.
 */
#include "support/x_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace tovrel::testing {

namespace {

// One connection to $DISPLAY for the length of a call.
class Connection {
 public:
  // XOpenDisplay(nullptr) connects to $DISPLAY; on failure display_ stays null, and every caller
  // checks get() before use.
  Connection() : display_(XOpenDisplay(nullptr)) {}
  ~Connection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  // Copying is deleted so the display is closed exactly once.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Display* get() const { return display_; }

 private:
  Display* display_;
};

std::optional<PropertyValue> read_property(Display* display, Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // Reads from offset 0 up to 1<<20 32-bit units without deleting the property; a type of 0 (None)
  // means the property is not set.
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
  // Only 8-bit data is copied, so a 16- or 32-bit property comes back with its type name and empty
  // bytes.
  if (format == 8 && data != nullptr) value.bytes.assign(reinterpret_cast<char*>(data), items);
  if (data != nullptr) XFree(data);
  return value;
}

}  // namespace

std::optional<PropertyValue> top_level_property(unsigned long window, const char* name) {
  const Connection connection;
  Display* display = connection.get();
  if (display == nullptr) return std::nullopt;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int child_count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &child_count) == 0) {
    return std::nullopt;
  }
  if (children != nullptr) XFree(children);
  // XInternAtom with False creates the atom when missing, so an unknown name reads as not set
  // instead of failing.
  return read_property(display, parent, XInternAtom(display, name, False));
}

std::optional<std::string> convert_selection(const char* selection, const char* target,
                                             const std::function<void()>& serve) {
  const Connection connection;
  Display* display = connection.get();
  if (display == nullptr) return std::nullopt;
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom property = XInternAtom(display, "TOVREL_TEST_PASTE", False);
  serve();  // the owner's claim may still wait in its output buffer
  XConvertSelection(display, XInternAtom(display, selection, False),
                    XInternAtom(display, target, False), property, window, CurrentTime);
  XFlush(display);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::optional<std::string> received;
  // Each pass serves the owner, checks without blocking for SelectionNotify on this window and
  // sleeps 2 ms, for at most 2 seconds.
  while (std::chrono::steady_clock::now() < deadline) {
    serve();
    XEvent event;
    if (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
      // A property of None means the owner refused; received stays empty, and the loop ends either
      // way.
      if (event.xselection.property != None) {
        const auto value = read_property(display, window, property);
        if (value) received = value->bytes;
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  XDestroyWindow(display, window);
  return received;
}

}  // namespace tovrel::testing
