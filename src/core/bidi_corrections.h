// The code points whose bidi type FriBidi's own tables give wrong, with the
// type current Unicode gives them. The table is generated from the Unicode
// Character Database by tools/make_bidi_corrections; rtl_text applies it.
#pragma once

#include <fribidi.h>

#include <span>

namespace tovrel::core::detail {

struct BidiCorrection {
  char32_t first;
  char32_t last;
  FriBidiCharType type;
};

// Returns the corrections, sorted by code point, the ranges disjoint.
std::span<const BidiCorrection> bidi_corrections();

}  // namespace tovrel::core::detail
