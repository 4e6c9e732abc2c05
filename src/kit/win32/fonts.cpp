// Fonts on Windows: the families GDI, which Tk draws its text with, has.
#include <windows.h>

#include <algorithm>
#include <array>
#include <iterator>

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

}  // namespace

// A look-alike for a family the program names must have Persian letters.
bool is_usable_stand_in(std::string_view family) {
  return is_installed(family) && has_persian_letters(family);
}

void load_font_configuration() {}

}  // namespace tovrel::kit::detail
