// Inside the kit only: the images of an ICO file, read and decoded (PNG
// entries by libpng where it is linked, by Tk otherwise; 32-bit BMP entries
// here), and the icon given through Tk's "wm iconphoto". Which of these a
// system uses to set its icon is the platform files' choice.
#pragma once

#include <tcl.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tovrel::kit::detail {

using Bytes = std::vector<unsigned char>;

// One image of an icon file, as RGBA rows top down.
struct IconImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  Bytes rgba;
};

// Returns the images of an ICO file as stored (PNG or BMP), in file order;
// none when it is not an icon file.
std::vector<Bytes> read_ico_entries(const std::filesystem::path& ico_file);
// Whether the stored image is a PNG.
bool is_png(const Bytes& image);
#if TOVREL_HAS_LIBPNG
// Decodes a PNG image; none when it is damaged or larger than 1024 square.
std::optional<IconImage> decode_png(const Bytes& image);
#endif
// Decodes a 32-bit BGRA device-independent bitmap (rows bottom up, height
// doubled for the AND mask); none for any other kind.
std::optional<IconImage> decode_bmp(const Bytes& image);
// Gives every toplevel the images `entries` as its default icon through
// "wm iconphoto"; returns false when none could be shown.
bool set_icon_through_photos(Tcl_Interp* interp, const std::vector<Bytes>& entries);

}  // namespace tovrel::kit::detail
