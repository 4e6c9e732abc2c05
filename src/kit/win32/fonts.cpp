// Fonts on Windows: the families GDI, which Tk draws its text with, has.
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/rtl_text.h"
#include "core/utf8.h"
#include "kit/platform.h"

namespace tovrel::kit::detail {

namespace {

int CALLBACK note_family(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

}  // namespace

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

namespace {

// The characters the kit draws for Persian text: every letter in each of the
// forms it takes between others (shaped into the presentation forms of
// U+FB50-U+FDFF and U+FE70-U+FEFF), the lam-alef ligature, and the digits.
std::wstring drawn_persian_characters() {
  // Each letter alone, before, between and after tatweels, which join on
  // both sides without being letters themselves.
  constexpr std::u32string_view letters =
      U"\u0622\u0627\u0628\u067E\u062A\u062B\u062C\u0686\u062D\u062E\u062F\u0630\u0631"
      U"\u0632\u0698\u0633\u0634\u0635\u0636\u0637\u0638\u0639\u063A\u0641\u0642\u06A9"
      U"\u06AF\u0644\u0645\u0646\u0648\u0647\u06CC\u0626\u0621";
  constexpr char32_t tatweel = U'\u0640';
  std::u32string sample;
  for (const char32_t letter : letters) {
    sample += {letter, U' ',    letter, tatweel, U' ',   tatweel,
               letter, tatweel, U' ',   tatweel, letter, U' '};
  }
  sample +=
      U"\u0644\u0627 \u0640\u0644\u0627 \u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9";
  std::string utf8;
  for (const char32_t c : sample) core::utf8::append(utf8, c);
  std::wstring drawn;
  for (const char32_t c : core::visual_layout(utf8).drawn) {
    // All of them are in the first plane.
    if (c != U' ' && c != tatweel && drawn.find(static_cast<wchar_t>(c)) == std::wstring::npos) {
      drawn += static_cast<wchar_t>(c);
    }
  }
  return drawn;
}

// Returns whether the face GDI gives for this family has a glyph for every
// character the kit draws of Persian text. A face that lacks some would
// show them as boxes, and GDI would not stand in for it: Tk draws glyph
// indices (see gdi_text.cpp), which no other face is asked for. A system
// may also map a family name to a face of its own choosing (Wine maps
// Tahoma to a Latin-only face unless told otherwise).
bool has_persian_glyphs(std::string_view family) {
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
    static const std::wstring characters = drawn_persian_characters();
    const int count = static_cast<int>(characters.size());
    std::vector<WORD> glyphs(characters.size());
    has_all = count > 0 &&
              GetGlyphIndicesW(screen, characters.c_str(), count, glyphs.data(),
                               GGI_MARK_NONEXISTING_GLYPHS) == static_cast<DWORD>(count) &&
              std::find(glyphs.begin(), glyphs.end(), WORD{0xFFFF}) == glyphs.end();
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
  }
  DeleteObject(font);
  return has_all;
}

}  // namespace

// A Persian family, named or standing in for one, must have the glyphs the
// kit draws.
bool is_usable_stand_in(std::string_view family) {
  return is_installed(family) && has_persian_glyphs(family);
}

void load_font_configuration() {}

}  // namespace tovrel::kit::detail
