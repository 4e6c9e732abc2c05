// Tk's text drawing on Windows, made to keep the order it is given and to
// measure what it draws.
//
// Tk 8.6 draws each run of a string in one font with TextOutW, and GDI
// reorders every such run by itself, left to right based: the visual order
// the kit hands over would be reversed again, and a logical line cut into
// runs (at each font change, every 200 bytes, at each tag and mark of a text
// widget) comes out in pieces in the wrong order. Marks between characters do
// not help: Wine draws every bidi mark inside Arabic text as a blank as wide
// as a space, and some Persian faces draw them as bars. So Tk's TextOutW is
// replaced by one that draws the glyphs of the run as they stand, as Tk does
// on X11, and the kit gives Tk the visual form on both systems.
//
// Tk measures a run with GetTextExtentPoint32W, which on Windows goes
// through the system's shaping (kerning, the face's own features), while the
// glyphs are drawn with their bare advances: with Tahoma, Segoe UI or a
// Persian face the two can differ by a few pixels, which cuts right-aligned
// text and shifts whatever Tk places after a run. So Tk's GetTextExtentPoint32W
// is replaced too, by one that sums the same glyphs' advances
// (GetTextExtentPointI) for the runs the replacement above draws as glyphs.
//
// Both replacements go into tk86.dll's import table, before Tk's first font:
// Tk copies the two functions' addresses into each font family it makes.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/platform.h"

namespace tovrel::kit::detail {

namespace {

using TextOutFunction = BOOL(WINAPI*)(HDC, int, int, LPCWSTR, int);
using TextExtentFunction = BOOL(WINAPI*)(HDC, LPCWSTR, int, LPSIZE);

TextOutFunction system_text_out = nullptr;
TextExtentFunction system_text_extent = nullptr;

bool is_high_surrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The glyph indices of `text` in the face selected into `dc`, one per UTF-16
// unit; empty when GDI has none.
std::vector<WORD> glyphs_of(HDC dc, LPCWSTR text, int length) {
  std::vector<WORD> glyphs(static_cast<std::size_t>(length));
  if (GetGlyphIndicesW(dc, text, length, glyphs.data(), 0) == GDI_ERROR) glyphs.clear();
  return glyphs;
}

// Draws `text` glyph after glyph from the left at (x, y); returns false when
// GDI has no glyph indices for it.
bool draw_glyphs(HDC dc, int x, int y, LPCWSTR text, int length) {
  const std::vector<WORD> glyphs = glyphs_of(dc, text, length);
  if (glyphs.empty()) return false;
  return ExtTextOutW(dc, x, y, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(glyphs.data()),
                     static_cast<UINT>(length), nullptr) != 0;
}

// The size of what draw_glyphs() draws of `text`; false where it would not
// draw it.
bool measure_glyphs(HDC dc, LPCWSTR text, int length, LPSIZE size) {
  std::vector<WORD> glyphs = glyphs_of(dc, text, length);
  if (glyphs.empty()) return false;
  return GetTextExtentPointI(dc, glyphs.data(), length, size) != 0;
}

// Calls `part(from, count, is_glyphs)` for each piece of `text` in turn:
// glyph indices stand for UTF-16 units one by one, so a character beyond the
// first plane (an emoji, which Tk leaves in the run when no face has it) is
// a piece of its own, left to the system, where there is nothing to reorder.
template <typename Part>
void for_each_piece(LPCWSTR text, int length, Part part) {
  int from = 0;
  while (from < length) {
    const bool is_pair =
        from + 1 < length && is_high_surrogate(text[from]) && is_low_surrogate(text[from + 1]);
    int to = from + (is_pair ? 2 : 1);
    if (!is_pair) {
      while (to < length && !is_high_surrogate(text[to])) ++to;
    }
    part(from, to - from, !is_pair);
    from = to;
  }
}

// The size of a piece as text_out_in_given_order() below draws it.
SIZE piece_size(HDC dc, LPCWSTR text, int count, bool is_glyphs) {
  SIZE size{};
  if (!is_glyphs || !measure_glyphs(dc, text, count, &size)) {
    system_text_extent(dc, text, count, &size);
  }
  return size;
}

BOOL WINAPI text_extent_as_drawn(HDC dc, LPCWSTR text, int length, LPSIZE size) {
  if (length <= 0 || size == nullptr) return system_text_extent(dc, text, length, size);
  SIZE whole{};
  for_each_piece(text, length, [&](int from, int count, bool is_glyphs) {
    const SIZE piece = piece_size(dc, text + from, count, is_glyphs);
    whole.cx += piece.cx;
    whole.cy = std::max(whole.cy, piece.cy);
  });
  *size = whole;
  return TRUE;
}

BOOL WINAPI text_out_in_given_order(HDC dc, int x, int y, LPCWSTR text, int length) {
  // Tk aligns its text at the left; anything else is left to the system.
  if (length <= 0 || (GetTextAlign(dc) & (TA_CENTER | TA_RIGHT | TA_UPDATECP)) != 0) {
    return system_text_out(dc, x, y, text, length);
  }
  BOOL is_drawn = TRUE;
  for_each_piece(text, length, [&](int from, int count, bool is_glyphs) {
    if (!is_glyphs || !draw_glyphs(dc, x, y, text + from, count)) {
      is_drawn = system_text_out(dc, x, y, text + from, count) && is_drawn;
    }
    if (from + count < length) x += piece_size(dc, text + from, count, is_glyphs).cx;
  });
  return is_drawn;
}

// Returns the slot in `module`'s import table through which it calls
// `function` of `library`; null when it imports none such.
void** import_slot(HMODULE module, const char* library, const char* function) {
  auto* const base = reinterpret_cast<unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       entry->Name != 0; ++entry) {
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), library) != 0) continue;
    const DWORD names_at =
        entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk;
    auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + names_at);
    auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; name->u1.AddressOfData != 0; ++name, ++slot) {
      if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
      const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(
          base + static_cast<std::size_t>(name->u1.AddressOfData));
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) == 0) {
        return reinterpret_cast<void**>(&slot->u1.Function);
      }
    }
  }
  return nullptr;
}

}  // namespace

namespace {

// Puts `replacement` into `slot`; returns what was there, null on failure.
void* replace_import(void** slot, void* replacement) {
  DWORD protection = 0;
  if (VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &protection) == 0) return nullptr;
  void* const original = *slot;
  *slot = replacement;
  VirtualProtect(slot, sizeof(*slot), protection, &protection);
  return original;
}

}  // namespace

bool draw_text_in_given_order() {
  static const bool is_drawn_in_given_order = [] {
    const HMODULE tk = GetModuleHandleW(L"tk86.dll");
    if (tk == nullptr) return false;
    void** const text_out = import_slot(tk, "gdi32.dll", "TextOutW");
    void** const text_extent = import_slot(tk, "gdi32.dll", "GetTextExtentPoint32W");
    if (text_out == nullptr || text_extent == nullptr) return false;
    // The measure first: drawing glyphs that Tk measures otherwise would
    // cut text.
    system_text_extent = reinterpret_cast<TextExtentFunction>(
        replace_import(text_extent, reinterpret_cast<void*>(&text_extent_as_drawn)));
    if (system_text_extent == nullptr) return false;
    system_text_out = reinterpret_cast<TextOutFunction>(
        replace_import(text_out, reinterpret_cast<void*>(&text_out_in_given_order)));
    if (system_text_out == nullptr) {
      replace_import(text_extent, reinterpret_cast<void*>(system_text_extent));
      return false;
    }
    return true;
  }();
  return is_drawn_in_given_order;
}

}  // namespace tovrel::kit::detail
