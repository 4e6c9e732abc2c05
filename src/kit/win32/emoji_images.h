// Color emoji drawn from images where the system draws none (Tk on
// Windows goes through GDI, which has no color glyphs). The images are made
// at build time from the color emoji font, only for the program's own signs,
// and are part of the Windows build alone: X11 draws color emoji itself.
#pragma once

#include <tcl.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrel::kit::detail {

// Returns how many characters of `drawn`, from `position` on, make one emoji
// the program has an image of (a variation selector U+FE0F on either side of
// its sign counts with it, as visual order may put it first); 0 when none
// starts there.
std::size_t emoji_length_at(std::u32string_view drawn, std::size_t position);

// Returns the name of a Tk photo image of the emoji `emoji` (as
// emoji_length_at delimits it) `height` pixels high and as wide as the
// emoji's ratio gives, with transparent surroundings; made once per emoji and
// height and kept for the interpreter's life. Empty when there is none or
// `height` is not positive; throws TclError when Tk cannot make the photo.
std::string emoji_photo(Tcl_Interp* interp, std::u32string_view emoji, int height);

}  // namespace tovrel::kit::detail
