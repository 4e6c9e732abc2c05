#include "kit/root_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kit/corners.h"
#include "kit/tcl_call.h"
#include "kit/widgets.h"
#ifndef _WIN32
#include "support/x_input.h"
// Xlib's macros clash with the kit's names; it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace tovrel::kit {
namespace {

using Bytes = std::vector<unsigned char>;

// The program's name, and a fallback list whose first candidate is missing.
Identity test_identity() {
  Identity identity;
  identity.app_name = "tovrel";
  identity.default_font = Font{"B Nazanin", 13, false};
  identity.family_fallbacks = {{"B Nazanin", {"No Such Face", "DejaVu Sans"}}};
  return identity;
}

class RootWindowTest : public ::testing::Test {
 protected:
  std::string call(std::initializer_list<TclWord> words) { return tcl_call(root.interp(), words); }
  RootWindow root{test_identity()};
};

// Tests that take the keyboard focus or a selection use what every program
// on the display shares; the build gives every test of a *SharedInputTest
// suite one lock, so that no other test process takes it in between.
using RootWindowSharedInputTest = RootWindowTest;

TEST_F(RootWindowTest, RegistersUnderTheGivenName) {
  EXPECT_EQ(call({"tk", "appname"}).rfind("tovrel", 0), 0U);
  EXPECT_EQ(call({"winfo", "class", "."}), "Tovrel");
  // Tk on Windows has no "send", so no registry of names either.
  if (call({"tk", "windowingsystem"}) != "x11") return;
  const std::string interps = call({"winfo", "interps"});
  EXPECT_NE(interps.find(call({"tk", "appname"})), std::string::npos);
}

// Tk draws characters in the order given on X11 by itself, on Windows once
// the kit keeps GDI from reordering them.
TEST_F(RootWindowTest, ShapesPersianForTk) {
  EXPECT_TRUE(root.needs_visual_order());
  const std::string logical = "محاسبه حباب";
  EXPECT_NE(root.display_text(logical), logical);
  EXPECT_EQ(root.display_text("1,234 abc"), "1,234 abc");
  // Shaped letters need no non-joiner; some fonts would draw it as a bar.
  EXPECT_EQ(root.display_text("قیمت\u200cهای").find("\u200c"), std::string::npos);
  auto& label = root.make<Label>(root, "title_label", {.text = logical});
  EXPECT_EQ(label.text(), logical);
  EXPECT_EQ(call({label.path(), "cget", "-text"}), root.display_text(logical));
}

#ifndef _WIN32  // read back through a second X client
TEST_F(RootWindowTest, TitleGoesToTheWindowManagerUnchanged) {
  const std::string title = "🪙 محاسبه حباب سکه - Kestanor";
  root.set_title(title);
  EXPECT_EQ(call({"wm", "title", "."}), title);
  // What a window manager reads: _NET_WM_NAME in UTF-8, the coin whole
  // (F0 9F AA 99), written when the window is first shown and on a change.
  root.update();
  const auto window_id = std::stoul(call({"winfo", "id", "."}), nullptr, 16);
  auto name = tovrel::testing::top_level_property(window_id, "_NET_WM_NAME");
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(name->type, "UTF8_STRING");
  EXPECT_EQ(name->bytes, title);
  EXPECT_EQ(name->bytes.substr(0, 4), "\xF0\x9F\xAA\x99");
  const std::string changed = "📈 ok";
  root.set_title(changed);
  root.update();
  name = tovrel::testing::top_level_property(window_id, "_NET_WM_NAME");
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(name->bytes, changed);
}

#endif

// The error box, looked at while it waits for the user, then closed by a key.
TEST_F(RootWindowSharedInputTest, ErrorBoxReadsRightToLeftAndClosesFromTheKeyboard) {
  root.set_geometry("500x400+100+100");
  root.update();
  const std::string head = "مشکلی در دریافت قیمت\u200cها وجود دارد";
  const std::string detail = "قیمت retail_sekee در سند نیست";
  for (const char* key : {"<KeyPress-Return>", "<KeyPress-space>", "<KeyPress-Escape>"}) {
    SCOPED_TRACE(key);
    struct Seen {
      std::string title;
      std::string message;
      std::string justify;
      std::string button;
      std::string focus;
      int icon_x = 0;
      int message_x = 0;
#ifndef _WIN32
      std::optional<tovrel::testing::PropertyValue> name;
#endif
    } seen;
    bool is_stuck = false;
    std::string guard;
    const std::string unstick = unique_command_name(root.interp(), "unstick");
    create_command(root.interp(), unstick, [&](const std::vector<std::string>&) {
      is_stuck = true;
      call({"set", "::tovrel_message_box_closed", "1"});
    });
    const std::string look = unique_command_name(root.interp(), "look_at_box");
    create_command(root.interp(), look, [&](const std::vector<std::string>&) {
      const std::string box = ".message_box";
      // A slow machine (or a sanitizer build) may come here before the box
      // is shown and has named its focus: wait for that, a while at most.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < deadline &&
             call({"focus", "-lastfor", box}) != box + ".ok_button") {
        root.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      root.update();
      seen.title = call({"wm", "title", box});
      seen.message = call({box + ".message", "cget", "-text"});
      seen.justify = call({box + ".message", "cget", "-justify"});
      seen.button = call({box + ".ok_button", "cget", "-text"});
      // Xvfb has no window manager to hand the box the input focus: the box
      // names the widget it gives it to, and the test hands it over.
      seen.focus = call({"focus", "-lastfor", box});
      call({"focus", "-force", seen.focus});
      seen.icon_x = std::stoi(call({"winfo", "rootx", box + ".icon"}));
      seen.message_x = std::stoi(call({"winfo", "rootx", box + ".message"}));
#ifndef _WIN32  // what a window manager reads, through a second X client
      seen.name = tovrel::testing::top_level_property(
          std::stoul(call({"winfo", "id", box}), nullptr, 16), "_NET_WM_NAME");
#endif
      call({"event", "generate", seen.focus, key});
      // The key has 5 s to close the box, counted from here: the box's own
      // showing may take longer on a loaded machine (Wine alone spends about
      // 2 s placing it on a desktop without a window manager).
      call({"after", "cancel", guard});
      guard = call({"after", 5000, unstick});
    });
    call({"after", 300, look});
    // A box that never shows ends the wait too, within ctest's time-out.
    guard = call({"after", 30000, unstick});
    root.show_error("خطا", head + "\n" + detail);
    call({"after", "cancel", guard});

    EXPECT_FALSE(is_stuck);
    EXPECT_EQ(call({"winfo", "exists", ".message_box"}), "0");
    EXPECT_EQ(seen.title, "خطا");
#ifndef _WIN32
    ASSERT_TRUE(seen.name.has_value());
    EXPECT_EQ(seen.name->bytes, "خطا");
#endif
    EXPECT_EQ(seen.message, root.display_text(head) + "\n" + root.display_text(detail));
    EXPECT_EQ(seen.justify, "right");
    EXPECT_GT(seen.icon_x, seen.message_x);  // the icon at the right
    EXPECT_EQ(seen.button, root.display_text("تأیید"));
    EXPECT_EQ(seen.focus, ".message_box.ok_button");
  }
}

// Tk's start loads msgcat straight from Tcl's own copy: a module search
// would also have registered the other modules lying beside it.
TEST_F(RootWindowTest, TkFindsMsgcatWithoutAModuleSearch) {
  EXPECT_FALSE(call({"package", "present", "msgcat"}).empty());
  EXPECT_EQ(call({"info", "commands", "::msgcat::mc"}), "::msgcat::mc");
  EXPECT_EQ(call({"package", "versions", "http"}), "");
}

// Tk's start reads the scripts of the widgets the kit makes, and of ttk
// only its named fonts, which the classic widgets take by default.
TEST_F(RootWindowTest, TkReadsOnlyTheStartScriptsTheKitUses) {
  if (call({"tk", "windowingsystem"}) != "x11") GTEST_SKIP() << "X11 only";
  for (const char* used : {"Button", "Entry", "Text", "Menu"}) {
    EXPECT_NE(call({"bind", used}), "") << used;
  }
  for (const char* unused : {"Listbox", "Scale", "Scrollbar", "Spinbox", "TButton", "TCombobox"}) {
    EXPECT_EQ(call({"bind", unused}), "") << unused;
  }
  EXPECT_NE(call({"font", "actual", "TkDefaultFont", "-family"}), "");
  EXPECT_NE(call({"lsearch", "-exact", call({"font", "names"}), "TkFixedFont"}), "-1");
  EXPECT_EQ(call({"info", "commands", "::tk::icons::error"}), "::tk::icons::error");
  // Tcl's own command is back once Tk has started: it reads every file.
  EXPECT_THROW(call({"source", "/nonexistent/scale.tcl"}), TclError);
}

// A widget made without a font starts in the window's default font, not in
// Tk's default face of its class, which would be opened only to be replaced.
TEST_F(RootWindowTest, NewWidgetsStartInTheWindowsDefaultFont) {
  const std::string expected = root.font_spec(test_identity().default_font);
  for (const char* type : {"text", "entry", "label", "button", "menu"}) {
    const std::string path = std::string(".plain_") + type;
    call({type, path});
    EXPECT_EQ(call({path, "cget", "-font"}), expected) << type;
  }
}

// Input contexts cost two round trips per window at its first event; Tk's
// input methods are off until the event loop has painted the window, and on
// from then.
TEST_F(RootWindowTest, InputMethodsWaitForTheFirstPaint) {
  // X input methods; Tk on Windows has none to defer.
  if (call({"tk", "windowingsystem"}) != "x11") GTEST_SKIP() << "X11 only";
  EXPECT_EQ(call({"tk", "useinputmethods"}), "0");
  call({"update"});
  EXPECT_EQ(call({"tk", "useinputmethods"}), "0");
  std::string at_first_paint;
  root.mainloop([&] {
    at_first_paint = call({"tk", "useinputmethods"});
    call({"after", "idle", "set ::seen_in_loop [tk useinputmethods]; destroy ."});
  });
  EXPECT_EQ(at_first_paint, "0");
  const char* seen = Tcl_GetVar(root.interp(), "seen_in_loop", TCL_GLOBAL_ONLY);
  ASSERT_NE(seen, nullptr);
  EXPECT_STREQ(seen, "1");
}

TEST_F(RootWindowTest, GeometryAndScreen) {
  root.set_minsize(500, 700);
  root.set_geometry("500x770+710+110");
  root.update();
  EXPECT_EQ(call({"wm", "minsize", "."}), "500 700");
  EXPECT_EQ(root.geometry().substr(0, 7), "500x770");
  EXPECT_GT(root.screen_width(), 0);
  EXPECT_GT(root.screen_height(), 0);
}

TEST_F(RootWindowTest, ConfigureHandlerHearsEveryWindow) {
  std::vector<std::string> paths;
  auto& frame = root.make<Frame>(root, "inner_frame", {});
  frame.pack();
  root.update();
  root.bind_configure([&](const std::string& path) { paths.push_back(path); });
  call({"event", "generate", ".", "<Configure>"});
  call({"event", "generate", frame.path(), "<Configure>"});
  EXPECT_EQ(paths, (std::vector<std::string>{".", ".inner_frame"}));
}

TEST_F(RootWindowTest, FontsFallBackOnInstalledFamilies) {
  const std::string installed = call({"font", "families"});
  const std::string family = root.resolve_family("B Nazanin");
  EXPECT_NE(installed.find(family), std::string::npos) << family;
  EXPECT_EQ(root.resolve_family("Some Unknown Face"), "Some Unknown Face");
  EXPECT_EQ(root.font_spec(Font{"Some Unknown Face", 14, true}), "{Some Unknown Face} -14 bold");
  EXPECT_EQ(root.font_spec_points(Font{"Some Unknown Face", 9}), "{Some Unknown Face} 9 normal");
  // An empty family is the default font's.
  EXPECT_EQ(root.font_spec(Font{"", 16}), root.font_spec(Font{"B Nazanin", 16}));
}

#ifdef _WIN32
// Wine shows the host's faces, Liberation Sans among them, which has no
// Persian letters; the test prefix maps Tahoma to DejaVu Sans, which has.
TEST(RootWindowFonts, StandInsForPersianFacesHavePersianLetters) {
  Identity identity = test_identity();
  identity.family_fallbacks = {{"B Nazanin", {"No Such Face", "Liberation Sans", "Tahoma"}}};
  RootWindow root(identity);
  const std::string installed = tcl_call(root.interp(), {"font", "families"});
  if (installed.find("Liberation Sans") == std::string::npos) {
    GTEST_SKIP() << "no face without Persian letters to pass over";
  }
  EXPECT_EQ(root.resolve_family("B Nazanin"), "Tahoma");
}

// The Persian face the form names is checked as its stand-ins are: an
// installed face of that name without the Persian glyphs is passed over.
TEST(RootWindowFonts, NamedPersianFaceWithoutPersianGlyphsIsPassedOver) {
  Identity identity = test_identity();
  identity.family_fallbacks = {{"Liberation Sans", {"Tahoma"}}, {"Tahoma", {"Liberation Sans"}}};
  RootWindow root(identity);
  const std::string installed = tcl_call(root.interp(), {"font", "families"});
  if (installed.find("Liberation Sans") == std::string::npos) {
    GTEST_SKIP() << "no face without Persian letters to pass over";
  }
  EXPECT_EQ(root.resolve_family("Liberation Sans"), "Tahoma");
  EXPECT_EQ(root.resolve_family("Tahoma"), "Tahoma");
}
#endif

// --- the window icon --------------------------------------------------------

void put_u16(Bytes& bytes, unsigned value) {
  bytes.push_back(static_cast<unsigned char>(value & 0xff));
  bytes.push_back(static_cast<unsigned char>(value >> 8 & 0xff));
}

void put_u32(Bytes& bytes, unsigned value) {
  put_u16(bytes, value & 0xffff);
  put_u16(bytes, value >> 16);
}

// An ICO file holding the given images, each as one directory entry.
Bytes ico_of(const std::vector<Bytes>& images) {
  Bytes ico;
  put_u16(ico, 0);
  put_u16(ico, 1);
  put_u16(ico, static_cast<unsigned>(images.size()));
  unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
  for (const auto& image : images) {
    ico.insert(ico.end(), {16, 16, 0, 0});
    put_u16(ico, 1);
    put_u16(ico, 32);
    put_u32(ico, static_cast<unsigned>(image.size()));
    put_u32(ico, offset);
    offset += static_cast<unsigned>(image.size());
  }
  for (const auto& image : images) ico.insert(ico.end(), image.begin(), image.end());
  return ico;
}

// A 2 x 2 32-bit BGRA bitmap with its (empty) AND mask.
Bytes bmp_image() {
  Bytes bmp;
  put_u32(bmp, 40);
  put_u32(bmp, 2);
  put_u32(bmp, 4);  // doubled height
  put_u16(bmp, 1);
  put_u16(bmp, 32);
  for (int i = 0; i < 6; ++i) put_u32(bmp, 0);
  for (int i = 0; i < 4; ++i) bmp.insert(bmp.end(), {0x20, 0x80, 0xf0, 0xff});
  for (int i = 0; i < 2; ++i) put_u32(bmp, 0);
  return bmp;
}

class IconTest : public RootWindowTest {
 protected:
  // PNG bytes of a small photo, as Tk writes them.
  Bytes png_image() {
    call({"image", "create", "photo", "source", "-width", 16, "-height", 16});
    call({"source", "put", "#3b8ed0", "-to", 0, 0, 16, 16});
    // Tk 8.6 hands the PNG out as a byte array.
    const TclWord command(std::vector<std::string>{"source", "data", "-format", "png"});
    if (Tcl_EvalObjEx(root.interp(), command.object(), TCL_EVAL_GLOBAL) != TCL_OK) return {};
    int length = 0;
    const unsigned char* data = Tcl_GetByteArrayFromObj(Tcl_GetObjResult(root.interp()), &length);
    return Bytes(data, data + length);
  }
  std::filesystem::path write(const Bytes& bytes) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("kit_icon_" + std::to_string(::getpid()) + "_" + std::to_string(++files_));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    written_.push_back(path);
    return path;
  }
  ~IconTest() override {
    for (const auto& path : written_) std::filesystem::remove(path);
  }

 private:
  int files_ = 0;
  std::vector<std::filesystem::path> written_;
};

TEST_F(IconTest, ReadsPngAndBmpEntriesAndRejectsTheRest) {
  const Bytes png = png_image();
  ASSERT_FALSE(png.empty());
  Bytes truncated = ico_of({png});
  truncated.resize(30);
  struct Case {
    const char* name;
    Bytes file;
    bool accepted;
  };
  const Case cases[] = {
      {"png entry", ico_of({png}), true},
      {"bmp entry", ico_of({bmp_image()}), true},
      {"png and bmp", ico_of({bmp_image(), png}), true},
      {"garbage", Bytes(200, 0x5a), false},
      {"empty file", Bytes{}, false},
      {"no entries", ico_of({}), false},
      {"truncated image", truncated, false},
      {"damaged png", ico_of({Bytes(png.begin(), png.begin() + 20)}), false},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    EXPECT_EQ(root.set_icon_from_ico(write(test_case.file)), test_case.accepted);
  }
  EXPECT_FALSE(root.set_icon_from_ico("/nonexistent/Tovrel.ico"));
  EXPECT_FALSE(root.set_icon_from_ico(std::filesystem::temp_directory_path()));
  // No photo is left behind but the test's own source.
  EXPECT_EQ(call({"image", "names"}).find("image"), std::string::npos);
}

#ifndef _WIN32  // X properties, read back through a second X client
// The icon the window manager gets is the one Tk's own PNG reader gives for
// the same images: same sizes, same order, same pixels (alpha included).
TEST_F(IconTest, PngEntriesReachTheWindowManagerAsTkReadsThem) {
  const std::filesystem::path ico_file = TOVREL_SOURCE_DIR "/assets/Tovrel.ico";
  std::ifstream file(ico_file, std::ios::binary);
  const Bytes ico((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GT(ico.size(), 6U);
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::size_t>(ico[at] | ico[at + 1] << 8 | ico[at + 2] << 16 |
                                    ico[at + 3] << 24);
  };
  const std::size_t count = ico[4] | ico[5] << 8;
  std::vector<TclWord> iconphoto = {"wm", "iconphoto", ".", "-default"};
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = 6 + 16 * i;
    const std::size_t size = u32(entry + 8);
    const std::size_t offset = u32(entry + 12);
    ASSERT_EQ(Bytes(ico.begin() + static_cast<std::ptrdiff_t>(offset),
                    ico.begin() + static_cast<std::ptrdiff_t>(offset) + 4),
              (Bytes{0x89, 'P', 'N', 'G'}));
    const TclWord data =
        TclWord::from_object(Tcl_NewByteArrayObj(&ico[offset], static_cast<int>(size)));
    iconphoto.emplace_back(call({"image", "create", "photo", "-format", "png", "-data", data}));
  }
  call({"update"});
  const unsigned long window = std::stoul(call({"winfo", "id", "."}), nullptr, 16);
  ASSERT_TRUE(root.set_icon_from_ico(ico_file));
  call({"update"});
  const auto ours = tovrel::testing::top_level_property(window, "_NET_WM_ICON");
  ASSERT_TRUE(ours.has_value());
  EXPECT_GT(ours->bytes.size(), 256U * 256U * sizeof(long));

  // The error box, a toplevel of its own, shows the same icon. (Before Tk
  // is given one below: Tk would hand its own to every new toplevel.)
  std::optional<tovrel::testing::PropertyValue> on_box;
  const std::string look = unique_command_name(root.interp(), "look_at_box");
  create_command(root.interp(), look, [&](const std::vector<std::string>&) {
    root.update();
    on_box = tovrel::testing::top_level_property(
        std::stoul(call({"winfo", "id", ".message_box"}), nullptr, 16), "_NET_WM_ICON");
    call({"set", "::tovrel_message_box_closed", "1"});
  });
  call({"after", 300, look});
  root.show_error("خطا", "پیام");
  ASSERT_TRUE(on_box.has_value());
  EXPECT_TRUE(on_box->bytes == ours->bytes);

  tcl_call(root.interp(), iconphoto);
  call({"update"});
  const auto by_tk = tovrel::testing::top_level_property(window, "_NET_WM_ICON");
  ASSERT_TRUE(by_tk.has_value());
  EXPECT_TRUE(ours->bytes == by_tk->bytes);
}

// The scale follows the Xft.dpi resource the display holds when the
// process first opens it (Xlib reads the resources once): sizes in pixels
// at 96 DPI (a font, a corner radius) are shown at DPI/96, and Tk's own
// points-to-pixels factor is set to the same DPI so that Xft draws a pixel
// size at that size. Less than 96 DPI, or no number, leaves the design's
// sizes; no number leaves Tk's factor, taken from the screen's size.
TEST(RootWindowScale, FollowsXftDpi) {
  struct Case {
    const char* resources;
    double scale;
    const char* font_size;  // of a 13-pixel font at 96 DPI
    int corner;             // of a 10-pixel radius at 96 DPI
    double tk_scaling;      // 0: Tk's own
  };
  constexpr Case cases[] = {
      {"", 1, "-13", 10, 0},
      {"Xft.dpi:\t144\n", 1.5, "-20", 15, 2},            // 19.5 rounds up
      {"Xft.dpi:\t120\n", 1.25, "-16", 13, 120 / 72.0},  // 16.25, 12.5
      {"Xft.antialias:\t1\nXft.dpi:\t192\n", 2, "-26", 20, 192 / 72.0},
      {"Xft.dpi:\t72\n", 1, "-13", 10, 1},
      {"Xft.dpi:\tlarge\n", 1, "-13", 10, 0},
  };
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  // What Tk makes of the screen's size in millimetres.
  const int screen = DefaultScreen(display);
  const double screen_scaling =
      25.4 / 72 * DisplayWidth(display, screen) / DisplayWidthMM(display, screen);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resources);
    const std::string resources = c.resources;
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(display, False);
    // In a process of its own, which opens the display afresh.
    const auto body = [&] {
      const auto check = [](bool holds, const std::string& seen) {
        if (!holds) std::fprintf(stderr, "%s\n", seen.c_str());
      };
      {
        RootWindow root;
        check(root.scale() == c.scale, "a scale of " + std::to_string(root.scale()));
        const std::string font = root.font_spec(Font{"Some Unknown Face", 13});
        check(font == std::string("{Some Unknown Face} ") + c.font_size + " normal", font);
        const std::string scaling = tcl_call(root.interp(), {"tk", "scaling"});
        // Tk keeps the factor as the screen's width in whole millimetres.
        const double expected = c.tk_scaling != 0 ? c.tk_scaling : screen_scaling;
        check(std::abs(std::stod(scaling) / expected - 1) < 0.002, "tk scaling " + scaling);
        auto& frame = root.make<Frame>(root, "rounded_frame", {.corner_radius = 10});
        frame.pack({.padx = 10, .pady = 10});
        root.update();
        for (const std::string& image : detail::corner_images(root, frame.path())) {
          const std::string width = tcl_call(root.interp(), {"image", "width", image});
          check(width == std::to_string(c.corner), "a corner " + width + " wide");
        }
      }
      std::fflush(nullptr);
      std::_Exit(0);
    };
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "^$");
  }
  XDeleteProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER);
  XCloseDisplay(display);
}

// Windows always has its desktop.
TEST(RootWindowStart, FailsWithDisplayErrorWithoutDisplay) {
  const char* saved = std::getenv("DISPLAY");
  const std::string display = saved != nullptr ? saved : "";
  setenv("DISPLAY", ":987", 1);
  try {
    RootWindow root;
    FAIL() << "started without a display";
  } catch (const DisplayError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind("no display: ", 0), 0U) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
  }
  setenv("DISPLAY", display.c_str(), 1);
}
#endif

TEST(RootWindowStart, OneAfterAnotherInOneProcess) {
  for (int i = 0; i < 3; ++i) {
    RootWindow root;
    auto& button = root.make<Button>(root, "button", {.text = "x"});
    button.pack();
    root.update();
    EXPECT_EQ(tcl_call(root.interp(), {"winfo", "ismapped", button.path()}), "1");
  }
}

}  // namespace
}  // namespace tovrel::kit
