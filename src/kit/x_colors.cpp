// Colors asked of the X server in one pipelined batch. Xlib's XAllocColor
// waits for its reply, so the photo images' color ramp (256 shades, asked
// for even on a TrueColor visual) and the gauge's column colors cost one
// round trip each. Here the requests go out together on Tk's own
// connection, through XCB, and their replies are kept; when Tk then calls
// XAllocColor for one of them, the kept reply answers it. Each reply answers
// one call only, so the X server's count of each color's allocations matches
// Tk's frees exactly. (A second connection would not do: the server lets a
// client free only the colors that client allocated.)
#include "kit/tk_bridge.h"

#ifndef _WIN32
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <tk.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace tovrel::kit::detail {

namespace {

using ColorKey = std::tuple<Display*, Colormap, unsigned short, unsigned short, unsigned short>;

std::map<ColorKey, std::vector<XColor>>& kept_replies() {
  static std::map<ColorKey, std::vector<XColor>> replies;
  return replies;
}

// Tk runs on one thread, but any thread of the process may call XAllocColor.
std::mutex& replies_mutex() {
  static std::mutex mutex;
  return mutex;
}

int count_bits(unsigned long mask) {
  int bits = 0;
  for (; mask != 0; mask >>= 1) bits += static_cast<int>(mask & 1);
  return bits;
}

void ask_in_one_batch(Display* display, Colormap colormap, const std::vector<XColor>& wanted) {
  if (wanted.empty()) return;
  xcb_connection_t* connection = XGetXCBConnection(display);
  std::vector<xcb_alloc_color_cookie_t> cookies;
  cookies.reserve(wanted.size());
  for (const XColor& color : wanted) {
    cookies.push_back(xcb_alloc_color(connection, static_cast<xcb_colormap_t>(colormap), color.red,
                                      color.green, color.blue));
  }
  const std::lock_guard lock(replies_mutex());
  auto& replies = kept_replies();
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    xcb_generic_error_t* error = nullptr;
    xcb_alloc_color_reply_t* reply = xcb_alloc_color_reply(connection, cookies[i], &error);
    std::free(error);
    if (reply == nullptr) continue;  // Tk's own call asks again
    XColor answer{};
    answer.pixel = reply->pixel;
    answer.red = reply->red;
    answer.green = reply->green;
    answer.blue = reply->blue;
    answer.flags = DoRed | DoGreen | DoBlue;
    replies[{display, colormap, wanted[i].red, wanted[i].green, wanted[i].blue}].push_back(answer);
    std::free(reply);
  }
}

}  // namespace

bool take_prefetched_color(void* x_display, unsigned long colormap, void* x_color) {
  auto* display = static_cast<Display*>(x_display);
  auto* color = static_cast<XColor*>(x_color);
  const std::lock_guard lock(replies_mutex());
  auto& replies = kept_replies();
  if (replies.empty()) return false;
  const auto found = replies.find({display, colormap, color->red, color->green, color->blue});
  if (found == replies.end()) return false;
  const XColor answer = found->second.back();
  found->second.pop_back();
  if (found->second.empty()) replies.erase(found);
  color->pixel = answer.pixel;
  color->red = answer.red;
  color->green = answer.green;
  color->blue = answer.blue;
  return true;
}

void forget_prefetched_colors(void* x_display) {
  const std::lock_guard lock(replies_mutex());
  auto& replies = kept_replies();
  std::erase_if(replies, [&](const auto& entry) { return std::get<0>(entry.first) == x_display; });
}

void prefetch_photo_ramp(Tcl_Interp* interp) {
  const Tk_Window window = Tk_MainWindow(interp);
  if (window == nullptr) return;
  Visual* visual = Tk_Visual(window);
  XVisualInfo pattern{};
  pattern.visualid = XVisualIDFromVisual(visual);
  pattern.screen = Tk_ScreenNumber(window);
  int count = 0;
  XVisualInfo* info =
      XGetVisualInfo(Tk_Display(window), VisualIDMask | VisualScreenMask, &pattern, &count);
  if (info == nullptr) return;
  const bool is_true_color = info->c_class == TrueColor;
  const int red_levels = 1 << count_bits(info->red_mask);
  const int green_levels = 1 << count_bits(info->green_mask);
  const int blue_levels = 1 << count_bits(info->blue_mask);
  XFree(info);
  if (!is_true_color || red_levels < 2 || green_levels < 2 || blue_levels < 2) return;
  // The shades a photo image's color table asks for with the default
  // palette and gamma 1: i/(n-1) of full intensity for each primary.
  const int levels = std::max({red_levels, green_levels, blue_levels});
  const auto shade = [](int i, int n) {
    return static_cast<unsigned short>(static_cast<long>(i) * 65535 / (n - 1));
  };
  std::vector<XColor> wanted(static_cast<std::size_t>(levels));
  for (int i = 0; i < levels; ++i) {
    XColor& color = wanted[static_cast<std::size_t>(i)];
    color.red = shade(i, red_levels);
    color.green = shade(i, green_levels);
    color.blue = shade(i, blue_levels);
  }
  ask_in_one_batch(Tk_Display(window), Tk_Colormap(window), wanted);
}

void prefetch_colors(Tcl_Interp* interp, const std::string& path,
                     const std::vector<std::string>& names) {
  const Tk_Window main_window = Tk_MainWindow(interp);
  const Tk_Window window =
      main_window != nullptr ? Tk_NameToWindow(interp, path.c_str(), main_window) : nullptr;
  if (window == nullptr) {
    Tcl_ResetResult(interp);
    return;
  }
  std::vector<XColor> wanted;
  wanted.reserve(names.size());
  for (const std::string& name : names) {
    // Only "#rgb" forms: their parse needs no round trip, and it is the
    // one Tk makes before its XAllocColor. Named colors go Tk's way.
    if (name.empty() || name[0] != '#') continue;
    XColor color{};
    if (XParseColor(Tk_Display(window), Tk_Colormap(window), name.c_str(), &color) != 0) {
      wanted.push_back(color);
    }
  }
  ask_in_one_batch(Tk_Display(window), Tk_Colormap(window), wanted);
}

}  // namespace tovrel::kit::detail

// Tk's calls to XAllocColor come here first (the executable's definition
// wins over libX11's); weak, so that a profiler may wrap it in turn.
extern "C" __attribute__((weak)) Status XAllocColor(Display* display, Colormap colormap,
                                                    XColor* color) {
  if (tovrel::kit::detail::take_prefetched_color(display, colormap, color)) return 1;
  using Function = Status(Display*, Colormap, XColor*);
  static auto* const real = reinterpret_cast<Function*>(dlsym(RTLD_NEXT, "XAllocColor"));
  return real(display, colormap, color);
}

#else
// Tk on Windows keeps its colors without a server.
namespace tovrel::kit::detail {
bool take_prefetched_color(void*, unsigned long, void*) { return false; }
void forget_prefetched_colors(void*) {}
void prefetch_photo_ramp(Tcl_Interp*) {}
void prefetch_colors(Tcl_Interp*, const std::string&, const std::vector<std::string>&) {}
}  // namespace tovrel::kit::detail
#endif
