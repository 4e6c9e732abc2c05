// Fonts: the families the form names fall back on installed look-alikes.
#ifdef _WIN32
#include <windows.h>
#else
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <array>
#include <iterator>
#include <map>

#include "kit/kit_internal.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/tk_bridge.h"

namespace tovrel::kit {

namespace {

#ifdef _WIN32

int CALLBACK note_family(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// Returns whether GDI, which Tk draws its text with on Windows, has a face of
// this family.
bool is_installed(std::string_view family) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  const int length = MultiByteToWideChar(CP_UTF8, 0, family.data(), static_cast<int>(family.size()),
                                         wanted.lfFaceName, LF_FACESIZE - 1);
  if (length <= 0) return false;
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return false;
  bool is_found = false;
  EnumFontFamiliesExW(screen, &wanted, note_family, reinterpret_cast<LPARAM>(&is_found), 0);
  ReleaseDC(nullptr, screen);
  return is_found;
}

// Returns whether the face GDI gives for this family has Persian letters: a
// stand-in for a Persian family must not show the form's text as boxes (a
// system may map a family name to a face of its own choosing, as Wine maps
// Tahoma to a Latin-only face unless told otherwise).
bool has_persian_letters(std::string_view family) {
  LOGFONTW wanted{};
  wanted.lfHeight = -16;
  wanted.lfCharSet = DEFAULT_CHARSET;
  const int length = MultiByteToWideChar(CP_UTF8, 0, family.data(), static_cast<int>(family.size()),
                                         wanted.lfFaceName, LF_FACESIZE - 1);
  if (length <= 0) return false;
  HFONT font = CreateFontIndirectW(&wanted);
  if (font == nullptr) return false;
  HDC screen = GetDC(nullptr);
  bool has_all = false;
  if (screen != nullptr) {
    HGDIOBJ previous = SelectObject(screen, font);
    // پ چ ژ گ ی: the letters Persian adds to Arabic ones, and its yeh.
    constexpr wchar_t letters[] = L"\u067E\u0686\u0698\u06AF\u06CC";
    constexpr int count = static_cast<int>(std::size(letters)) - 1;
    std::array<WORD, count> glyphs{};
    has_all = GetGlyphIndicesW(screen, letters, count, glyphs.data(),
                               GGI_MARK_NONEXISTING_GLYPHS) == static_cast<DWORD>(count) &&
              std::find(glyphs.begin(), glyphs.end(), WORD{0xFFFF}) == glyphs.end();
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
  }
  DeleteObject(font);
  return has_all;
}

// A look-alike for a family the program names must have Persian letters.
bool is_usable_stand_in(std::string_view family) {
  return is_installed(family) && has_persian_letters(family);
}

#else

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

#endif

std::string font_list(const RootWindow& root, const Font& font, int size) {
  const std::string family =
      root.resolve_family(font.family.empty() ? root.identity().default_font.family : font.family);
  const TclWord list(
      std::vector<std::string>{family, std::to_string(size), font.bold ? "bold" : "normal"});
  return detail::string_of(list.object());
}

}  // namespace

std::string RootWindow::resolve_family(std::string_view family) const {
  if (auto found = resolved_families_.find(family); found != resolved_families_.end()) {
    return found->second;
  }
  const auto& fallbacks = identity_.family_fallbacks;
  const auto fallback =
      std::find_if(fallbacks.begin(), fallbacks.end(),
                   [&](const Identity::Fallbacks& f) { return f.family == family; });
  std::string result(family);
  if (fallback != fallbacks.end() && !is_installed(family)) {
    for (const std::string& candidate : fallback->candidates) {
      if (!candidate.empty() && is_usable_stand_in(candidate)) {
        result = candidate;
        break;
      }
    }
  }
  resolved_families_.emplace(std::string(family), result);
  return result;
}

std::string RootWindow::font_spec(const Font& font) const {
  // A negative size is in pixels.
  std::string description = font_list(*this, font, -font.size);
  if (held_ != nullptr) held_->hold_font(description);
  return description;
}

std::string RootWindow::font_spec_points(const Font& font) const {
  // Held: canvas texts are deleted and made again on each redraw, and the
  // last one deleted would otherwise free the font.
  std::string description = font_list(*this, font, font.size);
  if (held_ != nullptr) held_->hold_font(description);
  return description;
}

#ifndef _WIN32
void detail::load_font_configuration() { FcInit(); }
#endif

}  // namespace tovrel::kit
