/*
 * Looks up the emoji pictures built into the program and turns them into Tk photo images of a
 * requested height. emoji_length_at tells callers how many code points at a position form a known
 * emoji, with a variation selector on either side. emoji_photo checks that its input is exactly
 * one such emoji, scales the premultiplied pixels by area and unpremultiplies them, then creates a
 * photo. It caches the photo name per interpreter by sign and height, so repeat requests reuse it.
 */
#include "kit/win32/emoji_images.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "kit/tcl_call.h"
#include "kit/tcl_text.h"
#include "kit/tk_bridge.h"
#include "kit/win32/emoji_image_data.h"
#include "kit/win32/image_scaling.h"

namespace tovrel::kit::detail {

namespace {

constexpr char32_t variation_selector = 0xFE0F;

// Binary search that depends on the table being sorted by sign; returns null when the sign has no
// picture.
const EmojiImageData* image_of(char32_t sign) {
  const EmojiImageData* begin = emoji_image_data;
  const EmojiImageData* end = emoji_image_data + emoji_image_count;
  const auto* found = std::lower_bound(
      begin, end, sign,
      [](const EmojiImageData& image, char32_t code) { return image.sign < code; });
  return found != end && found->sign == sign ? found : nullptr;
}

// The photos made so far in one interpreter, by sign and height; they go
// with the interpreter.
using PhotoNames = std::map<std::pair<char32_t, int>, std::string>;
constexpr const char* photos_key = "tovrel_emoji_photos";

// The first call in an interpreter creates the map and registers a callback that deletes it, so
// the map lives exactly as long as the interpreter.
PhotoNames& photos_of(Tcl_Interp* interp) {
  if (auto* photos = static_cast<PhotoNames*>(Tcl_GetAssocData(interp, photos_key, nullptr))) {
    return *photos;
  }
  auto* photos = new PhotoNames;
  Tcl_SetAssocData(
      interp, photos_key,
      [](ClientData data, Tcl_Interp*) { delete static_cast<PhotoNames*>(data); }, photos);
  return *photos;
}

}  // namespace

std::size_t emoji_length_at(std::u32string_view drawn, std::size_t position) {
  if (position >= drawn.size()) return 0;
  const bool has_next = position + 1 < drawn.size();
  // A selector drawn before its sign: right-to-left order reverses the pair.
  if (drawn[position] == variation_selector) {
    // For example, a selector followed by a known sign gives 2; a lone selector, or one before an
    // unknown sign, gives 0.
    return has_next && image_of(drawn[position + 1]) != nullptr ? 2 : 0;
  }
  if (image_of(drawn[position]) == nullptr) return 0;
  return has_next && drawn[position + 1] == variation_selector ? 2 : 1;
}

std::string emoji_photo(Tcl_Interp* interp, std::u32string_view emoji, int height) {
  if (height <= 0) return {};
  const auto sign = std::find_if(emoji.begin(), emoji.end(),
                                 [](char32_t code) { return code != variation_selector; });
  // Rejects input made only of selectors or holding more than one emoji: sign, selector, sign has
  // size 3 but a length of 2 at position 0.
  if (sign == emoji.end() || emoji_length_at(emoji, 0) != emoji.size()) return {};
  const EmojiImageData* image = image_of(*sign);
  if (image == nullptr) return {};

  PhotoNames& photos = photos_of(interp);
  const auto key = std::make_pair(*sign, height);
  if (auto found = photos.find(key); found != photos.end()) return found->second;

  const int width = scaled_width(image->width, image->height, height);
  // The copy takes width times height times 4 bytes, one RGBA quad per pixel.
  const std::vector<unsigned char> source(
      image->rgba, image->rgba + static_cast<std::size_t>(image->width) *
                                     static_cast<std::size_t>(image->height) * 4);
  const std::vector<unsigned char> pixels =
      unpremultiplied(scale_by_area(source, image->width, image->height, width, height));

  char name[48];
  std::snprintf(name, sizeof name, "tovrel_emoji_%x_%d", static_cast<unsigned>(*sign), height);
  tcl_call(interp, {"image", "create", "photo", name, "-width", width, "-height", height});
  // The error text is read before the delete call, which would replace the result, and the photo
  // is cached only on success.
  if (!put_rgba(interp, name, pixels.data(), width, height)) {
    const std::string message = string_of(Tcl_GetObjResult(interp));
    tcl_call(interp, {"image", "delete", name});
    throw TclError(message);
  }
  photos.emplace(key, name);
  return name;
}

}  // namespace tovrel::kit::detail
