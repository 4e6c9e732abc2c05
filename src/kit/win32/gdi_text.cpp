// Tk's text drawing on Windows: whether Tk draws each run as the kit hands
// it over.
//
// Tk 8.6 as released draws each run of a string in one font with TextOutW,
// and GDI reorders and shapes every such run by itself, left to right based:
// the visual order the kit hands over would be reversed again, and a logical
// line cut into runs (at each font change, every 200 bytes, at each tag and
// mark of a text widget) comes out in pieces in the wrong order. Marks
// between characters do not help: Wine draws every bidi mark inside Arabic
// text as a blank as wide as a space, and some Persian faces draw them as
// bars. The Tk the Windows build ships is patched
// (packaging/windows/tk-glyph-runs.patch) to draw the glyphs of each run as
// they stand, as Tk does on X11, and to measure a run by the same glyphs'
// advances; the kit then gives Tk the visual form on both systems.
//
// An unpatched tk86.dll put in its place lacks the patch's marker export: the
// kit then hands it logical text, which GDI orders within each run, so that
// text in one font still reads right.
#include <windows.h>

#include "kit/platform.h"

namespace tovrel::kit::detail {

bool draw_text_in_given_order() {
  static const bool is_drawn_in_given_order = [] {
    const HMODULE tk = GetModuleHandleW(L"tk86.dll");
    return tk != nullptr && GetProcAddress(tk, "TkWinGlyphRuns") != nullptr;
  }();
  return is_drawn_in_given_order;
}

}  // namespace tovrel::kit::detail
