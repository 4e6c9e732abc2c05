// The window icon from an ICO file. X11 has no ICO reader, so each image
// of the file becomes a photo (PNG entries decoded by libpng where it is
// linked, by Tk otherwise; 32-bit BMP entries decoded here) and all of them
// go to "wm iconphoto".
#if TOVREL_HAS_LIBPNG
#include <png.h>
#endif

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "kit/kit_internal.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/tk_bridge.h"

namespace tovrel::kit {

namespace {

using Bytes = std::vector<unsigned char>;

std::uint32_t read_u16(const Bytes& data, std::size_t at) {
  return static_cast<std::uint32_t>(data.at(at) | (data.at(at + 1) << 8));
}

std::uint32_t read_u32(const Bytes& data, std::size_t at) {
  return read_u16(data, at) | (read_u16(data, at + 2) << 16);
}

std::int32_t read_i32(const Bytes& data, std::size_t at) {
  return static_cast<std::int32_t>(read_u32(data, at));
}

bool is_png(const Bytes& image) {
  static constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return image.size() >= sizeof signature &&
         std::equal(std::begin(signature), std::end(signature), image.begin());
}

std::string rgba_photo(Tcl_Interp* interp, const Bytes& rgba, std::int32_t width,
                       std::int32_t height) {
  const std::string name =
      tcl_call(interp, {"image", "create", "photo", "-width", width, "-height", height});
  if (!detail::put_rgba(interp, name.c_str(), rgba.data(), width, height)) {
    tcl_call(interp, {"image", "delete", name});
    return {};
  }
  return name;
}

std::string png_photo(Tcl_Interp* interp, const Bytes& image) {
#if TOVREL_HAS_LIBPNG
  // libpng decodes the seven sizes about three times as fast as Tk's
  // reader; the pixels reach the photo the same.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, image.data(), image.size()) != 0) {
    png.format = PNG_FORMAT_RGBA;
    if (png.width > 0 && png.width <= 1024 && png.height > 0 && png.height <= 1024) {
      Bytes rgba(PNG_IMAGE_SIZE(png));
      if (png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr) != 0) {
        return rgba_photo(interp, rgba, static_cast<std::int32_t>(png.width),
                          static_cast<std::int32_t>(png.height));
      }
    }
    png_image_free(&png);
  }
  return {};
#else
  const TclWord data =
      TclWord::from_object(Tcl_NewByteArrayObj(image.data(), static_cast<int>(image.size())));
  return tcl_call(interp, {"image", "create", "photo", "-format", "png", "-data", data});
#endif
}

// Decodes a 32-bit BGRA device-independent bitmap (rows bottom up, height
// doubled for the AND mask); returns "" for any other kind.
std::string bmp_photo(Tcl_Interp* interp, const Bytes& image) {
  if (image.size() < 40 || read_u32(image, 0) < 40) return {};
  const std::uint32_t header_size = read_u32(image, 0);
  const std::int32_t width = read_i32(image, 4);
  const std::int32_t doubled_height = read_i32(image, 8);
  const std::uint32_t bits = read_u16(image, 14);
  const std::uint32_t compression = read_u32(image, 16);
  if (bits != 32 || (compression != 0 && compression != 3)) return {};
  if (width <= 0 || width > 1024 || doubled_height <= 0 || doubled_height > 2048) return {};
  const std::int32_t height = doubled_height / 2;
  const std::size_t offset = header_size + (compression == 3 ? 12 : 0);
  const auto row_bytes = static_cast<std::size_t>(width) * 4;
  if (height <= 0 || image.size() < offset + row_bytes * static_cast<std::size_t>(height)) {
    return {};
  }
  Bytes rgba(row_bytes * static_cast<std::size_t>(height));
  bool has_alpha = false;
  for (std::int32_t y = 0; y < height; ++y) {
    const auto* source = &image[offset + row_bytes * static_cast<std::size_t>(height - 1 - y)];
    auto* target = &rgba[row_bytes * static_cast<std::size_t>(y)];
    for (std::int32_t x = 0; x < width; ++x) {
      const std::size_t at = static_cast<std::size_t>(x) * 4;
      target[at] = source[at + 2];
      target[at + 1] = source[at + 1];
      target[at + 2] = source[at];
      target[at + 3] = source[at + 3];
      has_alpha = has_alpha || source[at + 3] != 0;
    }
  }
  // Old icons leave the alpha byte zero and mean opaque.
  if (!has_alpha) {
    for (std::size_t at = 3; at < rgba.size(); at += 4) rgba[at] = 255;
  }
  return rgba_photo(interp, rgba, width, height);
}

}  // namespace

bool RootWindow::set_icon_from_ico(const std::filesystem::path& ico_file) noexcept {
  std::vector<std::string> photos;
  bool done = false;
  try {
    std::ifstream file(ico_file, std::ios::binary);
    if (!file) return false;
    const Bytes data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // ICONDIR: reserved 0, type 1 (icon), count; then 16-byte entries.
    if (data.size() < 6 || read_u16(data, 0) != 0 || read_u16(data, 2) != 1) return false;
    const std::uint32_t count = read_u16(data, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
      if (entry + 16 > data.size()) break;
      const std::uint32_t size = read_u32(data, entry + 8);
      const std::uint32_t offset = read_u32(data, entry + 12);
      if (offset > data.size() || size > data.size() - offset || size == 0) continue;
      const Bytes image(data.begin() + offset, data.begin() + offset + size);
      try {
        std::string photo = is_png(image) ? png_photo(interp_, image) : bmp_photo(interp_, image);
        if (!photo.empty()) photos.push_back(std::move(photo));
      } catch (const TclError&) {
        // A damaged image; the others may still serve.
      }
    }
    if (!photos.empty()) {
      std::vector<TclWord> words = {"wm", "iconphoto", ".", "-default"};
      for (const auto& photo : photos) words.emplace_back(photo);
      tcl_call(interp_, words);
      done = true;
#ifdef _WIN32
      // Windows reads its own format too, and picks the size each place (title
      // bar, task bar, switcher) wants from the file itself.
      // The default goes on the class of the window Tk has now, the inner one
      // until the main window is mapped; the frame's title bar shows the
      // window's own icon, so it is set as well.
      const auto bytes = ico_file.generic_u8string();
      const std::string name(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      tcl_call(interp_, {"wm", "iconbitmap", ".", "-default", name});
      tcl_call(interp_, {"wm", "iconbitmap", ".", name});
#endif
    }
  } catch (...) {
    done = false;
  }
  // "wm iconphoto" copies the pixels; the photos are not needed afterwards.
  for (const auto& photo : photos) {
    try {
      tcl_call(interp_, {"image", "delete", photo});
    } catch (...) {
    }
  }
  return done;
}

}  // namespace tovrel::kit
