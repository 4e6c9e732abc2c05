// The window icon from an ICO file: its images read and decoded, and given
// to Tk as photo images where the system takes the icon that way.
#include "kit/ico_file.h"

#if TOVREL_HAS_LIBPNG
#include <png.h>
#endif

#include <fstream>
#include <string>

#include "kit/tcl_call.h"
#include "kit/tk_bridge.h"

namespace tovrel::kit::detail {

namespace {

std::uint32_t read_u16(const Bytes& data, std::size_t at) {
  return static_cast<std::uint32_t>(data.at(at) | (data.at(at + 1) << 8));
}

std::uint32_t read_u32(const Bytes& data, std::size_t at) {
  return read_u16(data, at) | (read_u16(data, at + 2) << 16);
}

std::int32_t read_i32(const Bytes& data, std::size_t at) {
  return static_cast<std::int32_t>(read_u32(data, at));
}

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

}  // namespace

bool is_png(const Bytes& image) {
  static constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return image.size() >= sizeof signature &&
         std::equal(std::begin(signature), std::end(signature), image.begin());
}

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

// Each image becomes a photo, and all of them go to "wm iconphoto", which
// Tk turns into the platform's icon.
bool set_icon_through_photos(Tcl_Interp* interp, const std::vector<Bytes>& entries) {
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

}  // namespace tovrel::kit::detail
