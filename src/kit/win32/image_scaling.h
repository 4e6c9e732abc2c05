// Scaling of RGBA pixel images by area averaging, for images made at build
// time and shown smaller at run time. Plain pixels in, pixels out: making
// photo images of them is left to the callers.
#pragma once

#include <vector>

namespace tovrel::kit::detail {

// Returns the width that keeps the ratio of a `width` x `height` image at
// `new_height` rows, rounded to the nearest pixel and at least 1.
int scaled_width(int width, int height, int new_height);

// Returns the premultiplied RGBA image `rgba` (`width` x `height`, rows top
// down, no padding) scaled to `new_width` x `new_height`: each new pixel is the
// average of the source area it covers, partly covered pixels weighted by
// their share. Empty when a size is not positive or `rgba` is too short.
std::vector<unsigned char> scale_by_area(const std::vector<unsigned char>& rgba, int width,
                                         int height, int new_width, int new_height);

// Returns the premultiplied RGBA pixels `rgba` with straight alpha, as Tk's
// photo images take them; a fully transparent pixel becomes 0, 0, 0, 0.
std::vector<unsigned char> unpremultiplied(std::vector<unsigned char> rgba);

}  // namespace tovrel::kit::detail
