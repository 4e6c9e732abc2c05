// Fonts: the families the form names fall back on installed look-alikes.
#include <algorithm>
#include <array>
#include <iterator>
#include <map>

#include "kit/platform.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/tcl_text.h"
#include "kit/tk_bridge.h"

namespace tovrel::kit {

namespace {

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
  // The named family itself is held to what its stand-ins are held to.
  if (fallback != fallbacks.end() && !detail::is_usable_stand_in(family)) {
    for (const std::string& candidate : fallback->candidates) {
      if (!candidate.empty() && detail::is_usable_stand_in(candidate)) {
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
  std::string description = font_list(*this, font, -scaled(font.size));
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

}  // namespace tovrel::kit
