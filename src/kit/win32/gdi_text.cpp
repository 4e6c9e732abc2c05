// Tk's text drawing on Windows, made to keep the order it is given.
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
#include <windows.h>

#include <cstring>
#include <vector>

#include "kit/platform.h"

namespace tovrel::kit::detail {

namespace {

using TextOutFunction = BOOL(WINAPI*)(HDC, int, int, LPCWSTR, int);

TextOutFunction system_text_out = nullptr;

bool is_high_surrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Draws `text` glyph after glyph from the left at (x, y); returns false when
// GDI has no glyph indices for it.
bool draw_glyphs(HDC dc, int x, int y, LPCWSTR text, int length) {
  std::vector<WORD> glyphs(static_cast<std::size_t>(length));
  if (GetGlyphIndicesW(dc, text, length, glyphs.data(), 0) == GDI_ERROR) return false;
  return ExtTextOutW(dc, x, y, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(glyphs.data()),
                     static_cast<UINT>(length), nullptr) != 0;
}

BOOL WINAPI text_out_in_given_order(HDC dc, int x, int y, LPCWSTR text, int length) {
  // Tk aligns its text at the left; anything else is left to the system.
  if (length <= 0 || (GetTextAlign(dc) & (TA_CENTER | TA_RIGHT | TA_UPDATECP)) != 0) {
    return system_text_out(dc, x, y, text, length);
  }
  // Glyph indices stand for UTF-16 units one by one: a character beyond the
  // first plane (an emoji, which Tk leaves in the run when no face has it)
  // goes to the system alone, where there is nothing to reorder.
  BOOL is_drawn = TRUE;
  int from = 0;
  while (from < length) {
    const bool is_pair =
        from + 1 < length && is_high_surrogate(text[from]) && is_low_surrogate(text[from + 1]);
    int to = from + (is_pair ? 2 : 1);
    if (!is_pair) {
      while (to < length && !is_high_surrogate(text[to])) ++to;
    }
    const int count = to - from;
    if (is_pair || !draw_glyphs(dc, x, y, text + from, count)) {
      is_drawn = system_text_out(dc, x, y, text + from, count) && is_drawn;
    }
    if (to < length) {
      SIZE size{};
      GetTextExtentPoint32W(dc, text + from, count, &size);
      x += size.cx;
    }
    from = to;
  }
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

bool draw_text_in_given_order() {
  static const bool is_drawn_in_given_order = [] {
    const HMODULE tk = GetModuleHandleW(L"tk86.dll");
    if (tk == nullptr) return false;
    void** slot = import_slot(tk, "gdi32.dll", "TextOutW");
    if (slot == nullptr) return false;
    DWORD protection = 0;
    if (VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &protection) == 0) return false;
    system_text_out = reinterpret_cast<TextOutFunction>(*slot);
    *slot = reinterpret_cast<void*>(&text_out_in_given_order);
    VirtualProtect(slot, sizeof(*slot), protection, &protection);
    return true;
  }();
  return is_drawn_in_given_order;
}

}  // namespace tovrel::kit::detail
