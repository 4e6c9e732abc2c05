// Fonts: the families the form names fall back on installed look-alikes.
#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>

#include "kit/kit_internal.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"

namespace tovrel::kit {

namespace {

struct Fallbacks {
  std::string_view family;
  std::array<std::string_view, 5> candidates;
};

// Persian faces of the same Naskh style first, then broad coverage; the
// metric twins of Arial first, then any sans serif.
constexpr std::array<Fallbacks, 2> fallbacks = {{
    {"B Nazanin", {"Nazli", "Vazirmatn", "Noto Naskh Arabic", "Noto Sans Arabic", "DejaVu Sans"}},
    {"Arial", {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans", ""}},
}};

std::string lower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

// The installed families (lower case), asked once per process: the list is
// long and the fonts do not change while the program runs.
const std::set<std::string>& installed_families(Tcl_Interp* interp) {
  static const std::set<std::string> families = [interp] {
    std::set<std::string> names;
    const TclWord list(tcl_call(interp, {"font", "families"}));
    int count = 0;
    Tcl_Obj** elements = nullptr;
    if (Tcl_ListObjGetElements(nullptr, list.object(), &count, &elements) == TCL_OK) {
      for (int i = 0; i < count; ++i) names.insert(lower(detail::string_of(elements[i])));
    }
    return names;
  }();
  return families;
}

std::string font_list(const RootWindow& root, const Font& font, int size) {
  const std::string family =
      root.resolve_family(font.family.empty() ? detail::default_family : font.family);
  const TclWord list(
      std::vector<std::string>{family, std::to_string(size), font.bold ? "bold" : "normal"});
  return detail::string_of(list.object());
}

}  // namespace

std::string RootWindow::resolve_family(std::string_view family) const {
  static std::map<std::string, std::string, std::less<>> resolved;
  if (auto found = resolved.find(family); found != resolved.end()) return found->second;
  const auto fallback = std::find_if(fallbacks.begin(), fallbacks.end(),
                                     [&](const Fallbacks& f) { return f.family == family; });
  std::string result(family);
  if (fallback != fallbacks.end()) {
    const auto& installed = installed_families(interp_);
    if (!installed.contains(lower(family))) {
      for (std::string_view candidate : fallback->candidates) {
        if (!candidate.empty() && installed.contains(lower(candidate))) {
          result = std::string(candidate);
          break;
        }
      }
    }
  }
  resolved.emplace(std::string(family), result);
  return result;
}

std::string RootWindow::font_spec(const Font& font) const {
  // A negative size is in pixels.
  return font_list(*this, font, -font.size);
}

std::string RootWindow::font_spec_points(const Font& font) const {
  return font_list(*this, font, font.size);
}

}  // namespace tovrel::kit
