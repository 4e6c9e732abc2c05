// The window icon from an ICO file. X11 has no ICO reader: the images of
// the file (PNG entries decoded by libpng where it is linked, by Tk
// otherwise; 32-bit BMP entries decoded here) go to the window manager as
// _NET_WM_ICON, or to "wm iconphoto" on Windows and without libpng.
#if TOVREL_HAS_LIBPNG
#include <png.h>
#endif

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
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

// One image of an icon file, as RGBA rows top down.
struct IconImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  Bytes rgba;
};

// Returns the images of an ICO file as stored (PNG or BMP), in file order;
// none when it is not an icon file.
std::vector<Bytes> read_ico_entries(const std::filesystem::path& ico_file) {
  std::ifstream file(ico_file, std::ios::binary | std::ios::ate);
  if (!file) return {};
  const std::streamoff length = file.tellg();
  if (length <= 0 || length > 16 * 1024 * 1024) return {};
  Bytes data(static_cast<std::size_t>(length));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(data.data()), length)) return {};
  // ICONDIR: reserved 0, type 1 (icon), count; then 16-byte entries.
  if (data.size() < 6 || read_u16(data, 0) != 0 || read_u16(data, 2) != 1) return {};
  const std::uint32_t count = read_u16(data, 4);
  std::vector<Bytes> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
    if (entry + 16 > data.size()) break;
    const std::uint32_t size = read_u32(data, entry + 8);
    const std::uint32_t offset = read_u32(data, entry + 12);
    if (offset > data.size() || size > data.size() - offset || size == 0) continue;
    entries.emplace_back(data.begin() + offset, data.begin() + offset + size);
  }
  return entries;
}

#if TOVREL_HAS_LIBPNG
// libpng decodes the seven sizes about three times as fast as Tk's reader.
std::optional<IconImage> decode_png(const Bytes& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, image.data(), image.size()) == 0) return {};
  png.format = PNG_FORMAT_RGBA;
  if (png.width > 0 && png.width <= 1024 && png.height > 0 && png.height <= 1024) {
    IconImage decoded{static_cast<std::int32_t>(png.width), static_cast<std::int32_t>(png.height),
                      Bytes(PNG_IMAGE_SIZE(png))};
    if (png_image_finish_read(&png, nullptr, decoded.rgba.data(), 0, nullptr) != 0) return decoded;
  }
  png_image_free(&png);
  return {};
}
#endif

// Decodes a 32-bit BGRA device-independent bitmap (rows bottom up, height
// doubled for the AND mask); none for any other kind.
std::optional<IconImage> decode_bmp(const Bytes& image) {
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
  IconImage decoded{width, height, Bytes(row_bytes * static_cast<std::size_t>(height))};
  Bytes& rgba = decoded.rgba;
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
  return decoded;
}

#if defined(_WIN32) || !TOVREL_HAS_LIBPNG

std::string rgba_photo(Tcl_Interp* interp, const IconImage& image) {
  const std::string name = tcl_call(
      interp, {"image", "create", "photo", "-width", image.width, "-height", image.height});
  if (!detail::put_rgba(interp, name.c_str(), image.rgba.data(), image.width, image.height)) {
    tcl_call(interp, {"image", "delete", name});
    return {};
  }
  return name;
}

std::string png_photo(Tcl_Interp* interp, const Bytes& image) {
#if TOVREL_HAS_LIBPNG
  const auto decoded = decode_png(image);
  return decoded ? rgba_photo(interp, *decoded) : std::string();
#else
  const TclWord data =
      TclWord::from_object(Tcl_NewByteArrayObj(image.data(), static_cast<int>(image.size())));
  return tcl_call(interp, {"image", "create", "photo", "-format", "png", "-data", data});
#endif
}

// Each image becomes a photo, and all of them go to "wm iconphoto", which
// Tk turns into the platform's icon.
bool set_icon_through_photos(Tcl_Interp* interp, const std::vector<Bytes>& entries,
                             const std::filesystem::path& ico_file) {
  std::vector<std::string> photos;
  bool done = false;
  try {
    for (const Bytes& image : entries) {
      try {
        std::string photo;
        if (is_png(image)) {
          photo = png_photo(interp, image);
        } else if (const auto decoded = decode_bmp(image)) {
          photo = rgba_photo(interp, *decoded);
        }
        if (!photo.empty()) photos.push_back(std::move(photo));
      } catch (const TclError&) {
        // A damaged image; the others may still serve.
      }
    }
    if (!photos.empty()) {
      std::vector<TclWord> words = {"wm", "iconphoto", ".", "-default"};
      for (const auto& photo : photos) words.emplace_back(photo);
      tcl_call(interp, words);
      done = true;
#ifdef _WIN32
      // Windows reads its own format too, and picks the size each place (title
      // bar, task bar, switcher) wants from the file itself.
      // The default goes on the class of the window Tk has now, the inner one
      // until the main window is mapped; the frame's title bar shows the
      // window's own icon, so it is set as well.
      const auto bytes = ico_file.generic_u8string();
      const std::string name(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      tcl_call(interp, {"wm", "iconbitmap", ".", "-default", name});
      tcl_call(interp, {"wm", "iconbitmap", ".", name});
#else
      static_cast<void>(ico_file);
#endif
    }
  } catch (...) {
    done = false;
  }
  // "wm iconphoto" copies the pixels; the photos are not needed afterwards.
  for (const auto& photo : photos) {
    try {
      tcl_call(interp, {"image", "delete", photo});
    } catch (...) {
    }
  }
  return done;
}

#else

// The images as _NET_WM_ICON holds them: for each, its width and height,
// then one ARGB value a pixel; X11 takes 32-bit items in longs.
std::vector<unsigned long> net_wm_icon(const std::vector<IconImage>& images) {
  std::size_t count = 0;
  for (const IconImage& image : images) count += 2 + image.rgba.size() / 4;
  std::vector<unsigned long> cardinals(count);
  std::size_t at = 0;
  for (const IconImage& image : images) {
    cardinals[at++] = static_cast<unsigned long>(image.width);
    cardinals[at++] = static_cast<unsigned long>(image.height);
    const unsigned char* pixel = image.rgba.data();
    for (std::size_t i = 0; i < image.rgba.size() / 4; ++i, pixel += 4) {
      cardinals[at++] = static_cast<unsigned long>(pixel[3]) << 24 |
                        static_cast<unsigned long>(pixel[0]) << 16 |
                        static_cast<unsigned long>(pixel[1]) << 8 | pixel[2];
    }
  }
  return cardinals;
}

#endif

}  // namespace

bool RootWindow::set_icon_from_ico(const std::filesystem::path& ico_file) noexcept {
  try {
#if defined(_WIN32) || !TOVREL_HAS_LIBPNG
    const std::vector<Bytes> entries = read_ico_entries(ico_file);
    return !entries.empty() && set_icon_through_photos(interp_, entries, ico_file);
#else
    const bool is_read_ahead = read_ahead_.valid() && ico_file == identity_.icon_file;
    const std::vector<unsigned long> icon =
        is_read_ahead ? read_ahead_.get() : read_net_wm_icon(ico_file);
    if (!set_icon_of(".", icon)) return false;
    icon_file_ = ico_file;
    return true;
#endif
  } catch (...) {
    return false;
  }
}

std::vector<unsigned long> RootWindow::read_net_wm_icon(
    const std::filesystem::path& ico_file) noexcept {
#if defined(_WIN32) || !TOVREL_HAS_LIBPNG
  static_cast<void>(ico_file);
  return {};
#else
  try {
    std::vector<IconImage> images;
    for (const Bytes& image : read_ico_entries(ico_file)) {
      auto decoded = is_png(image) ? decode_png(image) : decode_bmp(image);
      if (decoded) images.push_back(std::move(*decoded));
    }
    return net_wm_icon(images);
  } catch (...) {
    return {};
  }
#endif
}

bool RootWindow::set_icon_of(const std::string& path, const std::vector<unsigned long>& icon) {
#if defined(_WIN32) || !TOVREL_HAS_LIBPNG
  // Tk hands the default icon to every new toplevel itself.
  static_cast<void>(path);
  static_cast<void>(icon);
  return false;
#else
  // Tk's "wm iconphoto" keeps its own copy of the icon for the window's
  // life, in longs: about 0.7 MiB for the program's seven sizes, which the
  // X server holds anyway. The property is set directly instead.
  if (icon.empty()) return false;
  // The window manager reads the icon from Tk's wrapper window, which Tk
  // makes when the toplevel is first mapped or its window type is asked for.
  tcl_call(interp_, {"wm", "attributes", path, "-type"});
  return detail::set_net_wm_icon(interp_, path, icon);
#endif
}

}  // namespace tovrel::kit
