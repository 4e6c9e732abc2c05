// Fonts on X11: the families fontconfig, which Tk draws its text with, has.
#include <fontconfig/fontconfig.h>

#include <string>

#include "kit/platform.h"

namespace tovrel::kit::detail {

// Returns whether fontconfig, which Tk draws its text with on X11, has a
// face of this family (case and blanks ignored, as fontconfig compares
// families). Asking for the one family is far cheaper than listing all.
bool is_installed(std::string_view family) {
  const std::string name(family);
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
  FcFontSet* found = objects != nullptr ? FcFontList(nullptr, pattern, objects) : nullptr;
  const bool is_found = found != nullptr && found->nfont > 0;
  if (found != nullptr) FcFontSetDestroy(found);
  if (objects != nullptr) FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return is_found;
}

bool is_usable_stand_in(std::string_view family) { return is_installed(family); }

void load_font_configuration() { FcInit(); }

}  // namespace tovrel::kit::detail
