// Colors asked of the X server in one pipelined batch. Xlib's XAllocColor
// and XAllocNamedColor wait for their reply, so each color Tk allocates
// costs a round trip: the photo images' color ramp (256 shades, asked for
// even on a TrueColor visual), the theme's colors, the gauge's column
// colors. Here the requests go out together on Tk's own connection, through
// XCB, without waiting; when Tk then asks for one of them, that request's
// reply, read only now, answers it. Each reply answers one call only, so the
// X server's
// count of each color's allocations matches Tk's frees exactly. (A second
// connection would not do: the server lets a client free only the colors
// that client allocated.)
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <tk.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "kit/platform.h"
#include "kit/x11/x11.h"

namespace tovrel::kit::detail {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::optional<std::array<unsigned short, 3>> tk_color_value(std::string_view name) {
  if (name.empty() || name[0] != '#') return std::nullopt;
  const std::string_view digits = name.substr(1);
  const std::size_t width = digits.size() / 3;
  if (digits.size() % 3 != 0 || width < 1 || width > 4) return std::nullopt;
  std::array<unsigned short, 3> value{};
  for (std::size_t channel = 0; channel < 3; ++channel) {
    // Tk widens a channel to four digits by repeating its digits ("f" is
    // ffff, "fd" fdfd, "123" 1231), where XParseColor would shift them.
    unsigned int wide = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const int digit = hex_digit(digits[channel * width + i % width]);
      if (digit < 0) return std::nullopt;
      wide = (wide << 4) | static_cast<unsigned int>(digit);
    }
    value[channel] = static_cast<unsigned short>(wide);
  }
  return value;
}

const std::vector<std::string>& colors_held_from_start() {
  // White and black for the photo images; then Tk's own defaults on X11
  // (the normal, active, selection and disabled shades, white, black).
  static const std::vector<std::string> colors = {"white",   "black",   "#d9d9d9", "#ececec",
                                                  "#c3c3c3", "#a3a3a3", "#ffffff", "#000000"};
  return colors;
}

bool is_tk_web_color(std::string_view name) {
  // Tk's own table on X11: these names become values without the server.
  static constexpr std::array<std::string_view, 13> names = {
      "aqua", "crimson", "fuchsia", "gray",   "grey",   "green", "indigo",
      "lime", "maroon",  "olive",   "purple", "silver", "teal"};
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view web) { return equals_ignoring_case(name, web); });
}

}  // namespace tovrel::kit::detail

namespace tovrel::kit::detail {

namespace {

using ValueKey = std::tuple<Display*, Colormap, unsigned short, unsigned short, unsigned short>;
using NameKey = std::tuple<Display*, Colormap, std::string>;

// The sequence numbers of requests sent and not yet answered to Tk; their
// replies wait in XCB's queue until Tk asks for the color.
struct KeptReplies {
  std::map<ValueKey, std::vector<unsigned int>> values;
  std::map<NameKey, std::vector<unsigned int>> names;
};

KeptReplies& kept_replies() {
  static KeptReplies replies;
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

// Takes one kept sequence number for `key`; none when nothing is kept.
template <class Key>
std::optional<unsigned int> take_sequence(std::map<Key, std::vector<unsigned int>>& kept,
                                          const Key& key) {
  const auto found = kept.find(key);
  if (found == kept.end()) return std::nullopt;
  const unsigned int sequence = found->second.back();
  found->second.pop_back();
  if (found->second.empty()) kept.erase(found);
  return sequence;
}

void copy_values(XColor* target, std::uint32_t pixel, std::uint16_t red, std::uint16_t green,
                 std::uint16_t blue) {
  target->pixel = pixel;
  target->red = red;
  target->green = green;
  target->blue = blue;
}

// Sends every request at once; the replies are read when Tk asks for a
// color, by which time the server has mostly answered. Nobody waits here.
void ask_in_one_batch(Display* display, Colormap colormap, const std::vector<XColor>& values,
                      const std::vector<std::string>& names) {
  if (values.empty() && names.empty()) return;
  xcb_connection_t* connection = XGetXCBConnection(display);
  const auto map = static_cast<xcb_colormap_t>(colormap);
  const std::lock_guard lock(replies_mutex());
  KeptReplies& kept = kept_replies();
  // The names first, then the values in their order: the colors held at
  // once then wait for the replies before theirs only.
  for (const std::string& name : names) {
    kept.names[{display, colormap, name}].push_back(
        xcb_alloc_named_color(connection, map, static_cast<std::uint16_t>(name.size()), name.data())
            .sequence);
  }
  for (const XColor& color : values) {
    kept.values[{display, colormap, color.red, color.green, color.blue}].push_back(
        xcb_alloc_color(connection, map, color.red, color.green, color.blue).sequence);
  }
  xcb_flush(connection);
}

// Splits `names` into the values and the X names Tk asks the server for,
// as Tk_GetColor would: "#" forms and Tk's web colors as values (the web
// colors Tk looks up itself and are left out here), the rest by name; then
// asks for each once, and for each of `more` (which Tk asks for apart from
// any name: the same value there needs a reply of its own), in that order.
void ask_for_names(Display* display, Colormap colormap, const std::vector<std::string>& names,
                   const std::vector<XColor>& more) {
  std::vector<std::string> x_names;
  std::vector<XColor> values;
  std::set<std::tuple<unsigned short, unsigned short, unsigned short>> seen;
  for (const std::string& name : names) {
    if (const auto value = tk_color_value(name)) {
      if (!seen.insert({(*value)[0], (*value)[1], (*value)[2]}).second) continue;
      XColor color{};
      color.red = (*value)[0];
      color.green = (*value)[1];
      color.blue = (*value)[2];
      values.push_back(color);
    } else if (!name.empty() && name[0] != '#' && !is_tk_web_color(name) &&
               std::find(x_names.begin(), x_names.end(), name) == x_names.end()) {
      x_names.push_back(name);
    }
  }
  values.insert(values.end(), more.begin(), more.end());
  ask_in_one_batch(display, colormap, values, x_names);
}

// The shades a photo image's color table asks for on this window's visual
// with the default palette and gamma 1 (TrueColor only; none otherwise).
std::vector<XColor> photo_ramp(Tk_Window window) {
  XVisualInfo pattern{};
  pattern.visualid = XVisualIDFromVisual(Tk_Visual(window));
  pattern.screen = Tk_ScreenNumber(window);
  int count = 0;
  XVisualInfo* info =
      XGetVisualInfo(Tk_Display(window), VisualIDMask | VisualScreenMask, &pattern, &count);
  if (info == nullptr) return {};
  const bool is_true_color = info->c_class == TrueColor;
  const int red_levels = 1 << count_bits(info->red_mask);
  const int green_levels = 1 << count_bits(info->green_mask);
  const int blue_levels = 1 << count_bits(info->blue_mask);
  XFree(info);
  if (!is_true_color || red_levels < 2 || green_levels < 2 || blue_levels < 2) return {};
  // i/(n-1) of full intensity for each primary.
  const int levels = std::max({red_levels, green_levels, blue_levels});
  const auto shade = [](int i, int n) {
    return static_cast<unsigned short>(static_cast<long>(i) * 65535 / (n - 1));
  };
  std::vector<XColor> ramp(static_cast<std::size_t>(levels));
  for (int i = 0; i < levels; ++i) {
    XColor& color = ramp[static_cast<std::size_t>(i)];
    color.red = shade(i, red_levels);
    color.green = shade(i, green_levels);
    color.blue = shade(i, blue_levels);
  }
  return ramp;
}

Tk_Window window_of(Tcl_Interp* interp, const std::string& path) {
  const Tk_Window main_window = Tk_MainWindow(interp);
  const Tk_Window window =
      main_window != nullptr ? Tk_NameToWindow(interp, path.c_str(), main_window) : nullptr;
  if (window == nullptr) Tcl_ResetResult(interp);
  return window;
}

}  // namespace

bool take_prefetched_color(void* x_display, unsigned long colormap, void* x_color) {
  auto* display = static_cast<Display*>(x_display);
  auto* color = static_cast<XColor*>(x_color);
  std::optional<unsigned int> sequence;
  {
    const std::lock_guard lock(replies_mutex());
    sequence = take_sequence(kept_replies().values,
                             ValueKey{display, colormap, color->red, color->green, color->blue});
  }
  if (!sequence) return false;
  xcb_generic_error_t* error = nullptr;
  xcb_alloc_color_reply_t* reply =
      xcb_alloc_color_reply(XGetXCBConnection(display), {*sequence}, &error);
  std::free(error);
  if (reply == nullptr) return false;  // Tk's own call asks again
  copy_values(color, reply->pixel, reply->red, reply->green, reply->blue);
  std::free(reply);
  return true;
}

bool take_prefetched_named_color(void* x_display, unsigned long colormap, const char* name,
                                 void* x_screen, void* x_exact) {
  auto* display = static_cast<Display*>(x_display);
  if (name == nullptr) return false;
  std::optional<unsigned int> sequence;
  {
    const std::lock_guard lock(replies_mutex());
    if (kept_replies().names.empty()) return false;
    sequence = take_sequence(kept_replies().names, NameKey{display, colormap, std::string(name)});
  }
  if (!sequence) return false;
  xcb_generic_error_t* error = nullptr;
  xcb_alloc_named_color_reply_t* reply =
      xcb_alloc_named_color_reply(XGetXCBConnection(display), {*sequence}, &error);
  std::free(error);
  if (reply == nullptr) return false;  // an unknown name: Tk's own call fails as before
  // As Xlib fills them: values and pixel, the flags left alone.
  copy_values(static_cast<XColor*>(x_screen), reply->pixel, reply->visual_red, reply->visual_green,
              reply->visual_blue);
  copy_values(static_cast<XColor*>(x_exact), reply->pixel, reply->exact_red, reply->exact_green,
              reply->exact_blue);
  std::free(reply);
  return true;
}

void forget_prefetched_colors(void* x_display) {
  auto* display = static_cast<Display*>(x_display);
  const std::lock_guard lock(replies_mutex());
  KeptReplies& kept = kept_replies();
  xcb_connection_t* connection = nullptr;
  const auto discard = [&](const auto& entry) {
    if (std::get<0>(entry.first) != display) return false;
    if (connection == nullptr) connection = XGetXCBConnection(display);
    for (const unsigned int sequence : entry.second) xcb_discard_reply(connection, sequence);
    return true;
  };
  std::erase_if(kept.values, discard);
  std::erase_if(kept.names, discard);
}

void prefetch_start_colors(Tcl_Interp* interp, const std::vector<std::string>& names) {
  const Tk_Window window = window_of(interp, ".");
  if (window == nullptr) return;
  ask_for_names(Tk_Display(window), Tk_Colormap(window), names, photo_ramp(window));
}

void prefetch_colors(Tcl_Interp* interp, const std::string& path,
                     const std::vector<std::string>& names) {
  const Tk_Window window = window_of(interp, path);
  if (window == nullptr) return;
  ask_for_names(Tk_Display(window), Tk_Colormap(window), names, {});
}

}  // namespace tovrel::kit::detail

// Tk's calls to XAllocColor and XAllocNamedColor come here first (the
// executable's definitions win over libX11's); weak, so that a profiler may
// wrap them in turn.
extern "C" __attribute__((weak)) Status XAllocColor(Display* display, Colormap colormap,
                                                    XColor* color) {
  if (tovrel::kit::detail::take_prefetched_color(display, colormap, color)) return 1;
  using Function = Status(Display*, Colormap, XColor*);
  static auto* const real = reinterpret_cast<Function*>(dlsym(RTLD_NEXT, "XAllocColor"));
  return real(display, colormap, color);
}

extern "C" __attribute__((weak)) Status XAllocNamedColor(Display* display, Colormap colormap,
                                                         const char* name, XColor* screen,
                                                         XColor* exact) {
  if (tovrel::kit::detail::take_prefetched_named_color(display, colormap, name, screen, exact)) {
    return 1;
  }
  using Function = Status(Display*, Colormap, const char*, XColor*, XColor*);
  static auto* const real = reinterpret_cast<Function*>(dlsym(RTLD_NEXT, "XAllocNamedColor"));
  return real(display, colormap, name, screen, exact);
}
