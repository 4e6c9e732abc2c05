// Where the start-up time goes, measured inside one start of the main window
// against a local feed (bench/feed_server). The program defines, and
// exports, the library functions the start-up spends its time in: Tcl's
// start and the command calls made by the kit, Tk's start, fontconfig and
// Xft, X color allocation, photo pixels and the icon's PNG decoding, the
// graphics contexts the kit holds, event handling, and curl's and OpenSSL's
// set-up and transfer.
// Each passes straight on to the real function (found with RTLD_NEXT, or
// through the linker's --wrap where the library is linked in) and adds its
// time, less that of nested measured calls, to a category. Only calls on the
// main thread are measured: the categories add up to its time, and the
// read-ahead thread (fontconfig, the icon's PNG images) runs beside Tk's
// start, not inside it.
//
// Usage: start_profile PORT CA_FILE [RUNS]
// Prints one "category milliseconds calls" line per category, then the
// total from main() to the first result. Only one start per process is
// measured; RUNS > 1 repeats the whole process and prints the medians.
#include <dlfcn.h>
#include <sys/wait.h>
#include <tcl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/tovrel_app.h"
#include "kit/palette.h"
#include "kit/x11/x11.h"

namespace {

using Clock = std::chrono::steady_clock;

enum Category : std::size_t {
  TkStart,         // Tcl's and Tk's start: the interpreter, X connection, Tk's scripts
  Fonts,           // fontconfig and Xft: matching, opening, glyphs, font lists
  Colors,          // X color allocation: batches' replies, the rest a round trip each
  WidgetCreation,  // the Tcl commands that create widgets (less fonts and colors)
  Images,          // photo images: the corners' and the icon's (decoding, pixels)
  Configure,       // configure, pack, grid, place, bind, trace, wm, winfo, ...
  GaugeItems,      // the gauge's canvas items and the graphics contexts held for them
  LayoutPaint,     // update and event handling: geometry, mapping, painting
  TlsSetup,        // curl and OpenSSL start-up, trust store loading, handshakes
  Transfer,        // the rest of the GETs: connecting, waiting, reading
  CategoryCount
};

constexpr std::array<const char*, CategoryCount> category_names = {
    "tcl_tk_start",  "fonts",       "x_colors",     "widget_creation", "photo_images",
    "tcl_configure", "gauge_items", "layout_paint", "tls_setup",       "network_transfer"};

struct Totals {
  std::array<double, CategoryCount> milliseconds{};
  std::array<int, CategoryCount> calls{};
};
Totals totals;

struct Frame {
  Category category;
  Clock::time_point start;
  double nested_ms = 0;
};
std::vector<Frame>& stack() {
  static std::vector<Frame> frames;
  return frames;
}

// The thread that runs static initialisation is the one that runs main().
const std::thread::id main_thread = std::this_thread::get_id();
bool is_main_thread() { return std::this_thread::get_id() == main_thread; }

// Times one call on the main thread; time spent in measured calls inside it
// goes to theirs. Calls on other threads pass through unmeasured: the stack
// and totals are the main thread's alone (a call measured on the read-ahead
// thread once corrupted them, "free(): invalid pointer").
class Measured {
 public:
  explicit Measured(Category category) : is_measured_(is_main_thread()) {
    if (is_measured_) stack().push_back({category, Clock::now()});
  }
  ~Measured() {
    if (!is_measured_) return;
    Frame frame = stack().back();
    stack().pop_back();
    const double elapsed =
        std::chrono::duration<double, std::milli>(Clock::now() - frame.start).count();
    totals.milliseconds[frame.category] += elapsed - frame.nested_ms;
    ++totals.calls[frame.category];
    if (!stack().empty()) stack().back().nested_ms += elapsed;
  }
  Measured(const Measured&) = delete;
  Measured& operator=(const Measured&) = delete;

 private:
  bool is_measured_;
};

// With TOVREL_PROFILE_COMMANDS set, the kit's Tcl commands are listed
// instead, by inclusive time.
const bool is_listing_commands = std::getenv("TOVREL_PROFILE_COMMANDS") != nullptr;
std::map<std::string, std::pair<double, int>> command_totals;

template <class Function>
Function* real(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "start_profile: %s not found\n", name);
    std::abort();
  }
  return reinterpret_cast<Function*>(symbol);
}

Category category_of_command(int objc, Tcl_Obj* const objv[]) {
  if (objc < 1) return Configure;
  const std::string_view first = Tcl_GetString(objv[0]);
  const std::string_view second = objc > 1 ? Tcl_GetString(objv[1]) : "";
  if (first == "update") return LayoutPaint;
  if (first == "image" || (first == "winfo" && second == "rgb")) return Images;
  if (first == "font") return Fonts;
  if (first.find("gradient_canvas") != std::string_view::npos) return GaugeItems;
  if (first == "label" || first == "frame" || first == "canvas" || first == "menu" ||
      first == "text" || first == "toplevel") {
    return WidgetCreation;
  }
  if (second == "configure" && objc > 2 && std::string_view(Tcl_GetString(objv[2])) == "-image") {
    return Images;
  }
  return Configure;
}

}  // namespace

// --- The measured functions -----------------------------------------------
// Same signatures as the libraries'; only pointers are passed through.

#define TOVREL_PASS_ON(result, name, category, parameters, arguments)  \
  extern "C" result name parameters {                                  \
    static auto* const real_function = real<result parameters>(#name); \
    const Measured measured(category);                                 \
    return real_function arguments;                                    \
  }

// The same for functions that the libraries call as well: measured only when
// the kit calls them, inside a measured call they count where it does.
#define TOVREL_PASS_ON_OUTERMOST(result, name, category, parameters, arguments) \
  extern "C" result name parameters {                                           \
    static auto* const real_function = real<result parameters>(#name);          \
    if (!is_main_thread() || !stack().empty()) return real_function arguments;  \
    const Measured measured(category);                                          \
    return real_function arguments;                                             \
  }

// Tcl and Tk linked in from their archives are out of RTLD_NEXT's reach as
// well: the linker sends the calls to them through __wrap_ functions
// (--wrap, see bench/CMakeLists.txt).
#if defined(TOVREL_STATIC_TCL_TK)
#define TOVREL_TK_NAME(name) __wrap_##name
#define TOVREL_TK_DECLARE(result, name, parameters) extern "C" result __real_##name parameters;
#define TOVREL_TK_REAL(result, name, parameters) static auto* const real_function = &__real_##name;
#else
#define TOVREL_TK_NAME(name) name
#define TOVREL_TK_DECLARE(result, name, parameters)
#define TOVREL_TK_REAL(result, name, parameters) \
  static auto* const real_function = real<result parameters>(#name);
#endif

#define TOVREL_PASS_ON_TK(result, name, category, parameters, arguments) \
  TOVREL_TK_DECLARE(result, name, parameters)                            \
  extern "C" result TOVREL_TK_NAME(name) parameters {                    \
    TOVREL_TK_REAL(result, name, parameters)                             \
    const Measured measured(category);                                   \
    return real_function arguments;                                      \
  }
#define TOVREL_PASS_ON_TK_OUTERMOST(result, name, category, parameters, arguments) \
  TOVREL_TK_DECLARE(result, name, parameters)                                      \
  extern "C" result TOVREL_TK_NAME(name) parameters {                              \
    TOVREL_TK_REAL(result, name, parameters)                                       \
    if (!is_main_thread() || !stack().empty()) return real_function arguments;     \
    const Measured measured(category);                                             \
    return real_function arguments;                                                \
  }

TOVREL_TK_DECLARE(int, Tcl_EvalObjv, (Tcl_Interp*, int, Tcl_Obj* const[], int))
extern "C" int TOVREL_TK_NAME(Tcl_EvalObjv)(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[],
                                            int flags) {
  TOVREL_TK_REAL(int, Tcl_EvalObjv, (Tcl_Interp*, int, Tcl_Obj* const[], int))
  if (!is_listing_commands) {
    // A command run by another (Tk's own scripts, bindings during update)
    // counts where the outer call does.
    const Measured measured(stack().empty() ? category_of_command(objc, objv)
                                            : stack().back().category);
    return real_function(interp, objc, objv, flags);
  }
  // Inclusive time by command and subcommand, widget paths left out.
  std::string key;
  for (int i = 0; i < std::min(objc, 2); ++i) {
    const std::string_view word = Tcl_GetString(objv[i]);
    key += word.starts_with('.') ? std::string("PATH") : std::string(word.substr(0, 24));
    key += ' ';
  }
  const auto start = Clock::now();
  const int code = real_function(interp, objc, objv, flags);
  auto& [milliseconds, calls] = command_totals[key];
  milliseconds += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  ++calls;
  return code;
}

TOVREL_PASS_ON_TK(void, Tcl_FindExecutable, TkStart, (const char* argv0), (argv0))
TOVREL_PASS_ON_TK(Tcl_Interp*, Tcl_CreateInterp, TkStart, (), ())
TOVREL_PASS_ON_TK(int, Tcl_Init, TkStart, (Tcl_Interp * interp), (interp))
TOVREL_PASS_ON_TK(int, Tk_Init, TkStart, (Tcl_Interp * interp), (interp))
TOVREL_PASS_ON_TK(int, Tk_PhotoPutBlock, Images,
                  (Tcl_Interp * interp, void* handle, void* block, int x, int y, int width,
                   int height, int composite),
                  (interp, handle, block, x, y, width, height, composite))

TOVREL_PASS_ON(int, png_image_begin_read_from_memory, Images,
               (void* image, const void* memory, std::size_t size), (image, memory, size))
TOVREL_PASS_ON(int, png_image_finish_read, Images,
               (void* image, const void* background, void* buffer, int row_stride, void* colormap),
               (image, background, buffer, row_stride, colormap))
TOVREL_PASS_ON_TK_OUTERMOST(void*, Tk_GetGC, GaugeItems,
                            (void* window, unsigned long mask, void* values),
                            (window, mask, values))
TOVREL_PASS_ON_TK_OUTERMOST(void*, Tk_GetColor, Colors,
                            (void* interp, void* window, const char* name), (interp, window, name))
TOVREL_PASS_ON_TK_OUTERMOST(void*, Tk_GetFont, Fonts,
                            (void* interp, void* window, const char* name), (interp, window, name))
TOVREL_PASS_ON_TK_OUTERMOST(Tcl_Obj*, Tcl_ObjSetVar2, Configure,
                            (Tcl_Interp * interp, Tcl_Obj* name, Tcl_Obj* index, Tcl_Obj* value,
                             int flags),
                            (interp, name, index, value, flags))
TOVREL_PASS_ON_TK_OUTERMOST(int, Tcl_DoOneEvent, LayoutPaint, (int flags), (flags))
TOVREL_PASS_ON_OUTERMOST(int, XSync, LayoutPaint, (void* display, int discard), (display, discard))

TOVREL_PASS_ON(void*, FcFontSort, Fonts,
               (void* config, void* pattern, int trim, void** charsets, void* result),
               (config, pattern, trim, charsets, result))
TOVREL_PASS_ON(void*, FcFontMatch, Fonts, (void* config, void* pattern, void* result),
               (config, pattern, result))
TOVREL_PASS_ON(void*, FcFontList, Fonts, (void* config, void* pattern, void* objects),
               (config, pattern, objects))
TOVREL_PASS_ON(void*, FcFontRenderPrepare, Fonts, (void* config, void* pattern, void* font),
               (config, pattern, font))
TOVREL_PASS_ON(void*, XftFontOpenPattern, Fonts, (void* display, void* pattern), (display, pattern))
TOVREL_PASS_ON(void, XftGlyphExtents, Fonts,
               (void* display, void* font, const unsigned* glyphs, int count, void* extents),
               (display, font, glyphs, count, extents))
TOVREL_PASS_ON(void, XftDrawGlyphFontSpec, Fonts,
               (void* draw, const void* color, const void* glyphs, int count),
               (draw, color, glyphs, count))
TOVREL_PASS_ON(void, XftDrawGlyphs, Fonts,
               (void* draw, const void* color, void* font, int x, int y, const unsigned* glyphs,
                int count),
               (draw, color, font, x, y, glyphs, count))
TOVREL_PASS_ON(void, XftFontClose, Fonts, (void* display, void* font), (display, font))

// The kit answers most of Tk's XAllocColor and XAllocNamedColor calls from
// colors it asked for in one batch; the rest go to libX11. The batch's wait
// is its replies'.
extern "C" int XAllocColor(void* display, unsigned long colormap, void* color) {
  static auto* const real_function = real<int(void*, unsigned long, void*)>("XAllocColor");
  const Measured measured(Colors);
  if (tovrel::kit::detail::take_prefetched_color(display, colormap, color)) return 1;
  return real_function(display, colormap, color);
}
TOVREL_PASS_ON(void*, xcb_alloc_color_reply, Colors,
               (void* connection, unsigned sequence, void* error), (connection, sequence, error))
extern "C" int XAllocNamedColor(void* display, unsigned long colormap, const char* name,
                                void* screen, void* exact) {
  static auto* const real_function =
      real<int(void*, unsigned long, const char*, void*, void*)>("XAllocNamedColor");
  const Measured measured(Colors);
  if (tovrel::kit::detail::take_prefetched_named_color(display, colormap, name, screen, exact)) {
    return 1;
  }
  return real_function(display, colormap, name, screen, exact);
}

// A static libcurl is linked into the program, out of RTLD_NEXT's reach: the
// linker sends its calls through __wrap_ functions instead (--wrap, see
// bench/CMakeLists.txt).
#if defined(TOVREL_STATIC_CURL)
#define TOVREL_PASS_ON_CURL(result, name, category, parameters, arguments) \
  extern "C" result __real_##name parameters;                              \
  extern "C" result __wrap_##name parameters {                             \
    const Measured measured(category);                                     \
    return __real_##name arguments;                                        \
  }
#else
#define TOVREL_PASS_ON_CURL TOVREL_PASS_ON
#endif

TOVREL_PASS_ON_CURL(int, curl_global_init, TlsSetup, (long flags), (flags))
TOVREL_PASS_ON_CURL(void*, curl_easy_init, TlsSetup, (), ())
TOVREL_PASS_ON_CURL(void, curl_easy_cleanup, TlsSetup, (void* handle), (handle))
TOVREL_PASS_ON(int, SSL_CTX_load_verify_file, TlsSetup, (void* context, const char* file),
               (context, file))
TOVREL_PASS_ON(int, SSL_CTX_load_verify_dir, TlsSetup, (void* context, const char* directory),
               (context, directory))
TOVREL_PASS_ON(int, SSL_CTX_load_verify_locations, TlsSetup,
               (void* context, const char* file, const char* directory), (context, file, directory))
TOVREL_PASS_ON(void*, SSL_CTX_new, TlsSetup, (const void* method), (method))
TOVREL_PASS_ON(int, SSL_connect, TlsSetup, (void* ssl), (ssl))
TOVREL_PASS_ON_CURL(int, curl_multi_perform, Transfer, (void* multi, int* running),
                    (multi, running))
TOVREL_PASS_ON_CURL(int, curl_multi_poll, Transfer,
                    (void* multi, void* fds, unsigned count, int timeout_ms, int* ready),
                    (multi, fds, count, timeout_ms, ready))

namespace {

// One start of the main window, measured; returns false when no result came.
bool measure_one_start(const std::string& port, const std::string& ca_file) {
  const auto start = Clock::now();
  tovrel::app::AppSettings settings =
      tovrel::app::AppSettings::on_local_server("localhost:" + port, ca_file);
  bool has_failed = false;
  settings.show_error = [&has_failed](const std::string&, const std::string&) {
    has_failed = true;
  };
  auto app = std::make_unique<tovrel::app::TovrelApp>(std::move(settings));
  app->update();
  const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (has_failed || app->result_label->get().empty()) return false;

  if (is_listing_commands) {
    for (const auto& [key, value] : command_totals) {
      std::printf("%8.3f ms %5d  %s\n", value.first, value.second, key.c_str());
    }
    std::printf("in_process_total %.3f\n", total);
    static_cast<void>(app.release());
    return true;
  }
  double measured = 0;
  for (std::size_t i = 0; i < CategoryCount; ++i) {
    std::printf("%s %.3f %d\n", category_names[i], totals.milliseconds[i], totals.calls[i]);
    measured += totals.milliseconds[i];
  }
  std::printf("other %.3f 0\n", total - measured);
  std::printf("in_process_total %.3f 0\n", total);
  std::fflush(stdout);
  static_cast<void>(app.release());  // as in start_to_result: no teardown
  return true;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs this program `runs` times for one start each and prints the medians.
int repeat(const char* self, const char* port, const char* ca_file, int runs) {
  std::map<std::string, std::vector<double>> milliseconds;
  std::map<std::string, int> calls;
  std::vector<std::string> order;
  for (int run = 0; run < runs; ++run) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      execl("/proc/self/exe", self, port, ca_file, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
      output.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "start_profile: run %d failed\n", run + 1);
      return 1;
    }
    char name[64];
    double value = 0;
    int count = 0;
    for (const char* line = output.c_str();
         std::sscanf(line, "%63s %lf %d", name, &value, &count) == 3;) {
      if (!milliseconds.contains(name)) order.emplace_back(name);
      milliseconds[name].push_back(value);
      calls[name] = count;
      line = std::strchr(line, '\n');
      if (line == nullptr) break;
      ++line;
    }
  }
  for (const std::string& name : order) {
    std::printf("%s %.3f %d\n", name.c_str(), median(milliseconds[name]), calls[name]);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: start_profile PORT CA_FILE [RUNS]\n");
    return 2;
  }
  if (argc == 4) return repeat(argv[0], argv[1], argv[2], std::max(1, std::atoi(argv[3])));
  try {
    if (!measure_one_start(argv[1], argv[2])) {
      std::fprintf(stderr, "start_profile: no result was written\n");
      return 1;
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "start_profile: %s\n", error.what());
    return 1;
  }
}
