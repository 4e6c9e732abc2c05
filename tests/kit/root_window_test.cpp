#include "kit/root_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/tcl_call.h"

namespace tovrel::kit {
namespace {

using Bytes = std::vector<unsigned char>;

class RootWindowTest : public ::testing::Test {
 protected:
  std::string call(std::initializer_list<TclWord> words) { return tcl_call(root.interp(), words); }
  RootWindow root;
};

TEST_F(RootWindowTest, RegistersAsTovrel) {
  EXPECT_EQ(call({"tk", "appname"}).rfind("tovrel", 0), 0U);
  EXPECT_EQ(call({"winfo", "class", "."}), "Tovrel");
  // Tk on Windows has no "send", so no registry of names either.
  if (call({"tk", "windowingsystem"}) != "x11") return;
  const std::string interps = call({"winfo", "interps"});
  EXPECT_NE(interps.find(call({"tk", "appname"})), std::string::npos);
}

TEST_F(RootWindowTest, ShapesPersianForX11Only) {
  if (call({"tk", "windowingsystem"}) != "x11") GTEST_SKIP() << "X11 only";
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

TEST_F(RootWindowTest, TitleGoesToTheWindowManagerUnchanged) {
  const std::string title = "🪙 محاسبه حباب سکه - Kestanor";
  root.set_title(title);
  EXPECT_EQ(call({"wm", "title", "."}), title);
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
  // An empty family is the kit's default one.
  EXPECT_EQ(root.font_spec(Font{"", 16}), root.font_spec(Font{"B Nazanin", 16}));
}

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

#ifndef _WIN32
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
