/*
 * Shrinks the vertical padding of the widgets inside a window until its content fits the window's
 * height. find_spacings walks the widget tree and records each pack or grid child's nonzero -pady,
 * as it stood when first met. apply sets every recorded padding to step/steps of that value. fit
 * searches for the largest step whose requested height fits, and smallest_height measures at step
 * 0, then puts the standing step back.
 */
#include "kit/vertical_fit.h"

#include <sstream>
#include <utility>

#include "kit/tcl_call.h"
#include "kit/widget_parts.h"

namespace tovrel::kit {

VerticalFit::VerticalFit(Tcl_Interp* interp, std::string path)
    : interp_(interp), path_(std::move(path)) {}

void VerticalFit::find_spacings(const std::string& path) {
  for (const std::string& child :
       detail::split_list(tcl_call(interp_, {"winfo", "children", path}))) {
    const std::string manager = tcl_call(interp_, {"winfo", "manager", child});
    // Menus and other top-level windows have no room in this one.
    if (manager != "pack" && manager != "grid" && manager != "place") continue;
    // seen_ records each widget's padding once, at its first visit, when it is still at full
    // value. Placed children have no -pady but are still walked into.
    if (manager != "place" && seen_.insert(child).second) {
      const std::vector<std::string> info =
          detail::split_list(tcl_call(interp_, {manager, "info", child}));
      for (std::size_t i = 0; i + 1 < info.size(); i += 2) {
        if (info[i] != "-pady") continue;
        std::istringstream numbers(info[i + 1]);
        Spacing spacing{child, manager, 0, 0};
        // A -pady of "4" gives 4 before and 4 after; "2 6" gives 2 and 6.
        numbers >> spacing.before;
        if (!(numbers >> spacing.after)) spacing.after = spacing.before;
        if (spacing.before > 0 || spacing.after > 0) spacings_.push_back(std::move(spacing));
      }
    }
    find_spacings(child);
  }
}

void VerticalFit::apply(int step) {
  // Applying the same step again would only repeat the same configure calls.
  if (step == step_) return;
  step_ = step;
  for (const Spacing& spacing : spacings_) {
    if (tcl_call(interp_, {"winfo", "exists", spacing.path}) != "1") continue;
    // Integer division truncates. A padding of 10 at half of steps gives 5, and an odd padding
    // rounds down.
    const std::vector<std::string> pad = {std::to_string(spacing.before * step / steps),
                                          std::to_string(spacing.after * step / steps)};
    tcl_call(interp_, {spacing.manager, "configure", spacing.path, "-pady", pad});
  }
}

int VerticalFit::requested_height() {
  // Lets the geometry managers take in the new padding before reqheight is read.
  tcl_call(interp_, {"update", "idletasks"});
  return tcl_call_int(interp_, {"winfo", "reqheight", path_});
}

int VerticalFit::smallest_height() {
  find_spacings(path_);
  const int standing = step_;
  apply(0);
  const int height = requested_height();
  apply(standing);
  return height;
}

bool VerticalFit::fit() {
  if (tcl_call(interp_, {"winfo", "exists", path_}) != "1") return false;
  find_spacings(path_);
  const int height = tcl_call_int(interp_, {"winfo", "height", path_});
  // A window not yet placed reports a height of 1.
  if (height <= 1) return false;  // not yet placed on the screen
  // Widgets met for the first time stand at their full padding, the others
  // at step_; the full padding is tried first.
  apply(steps);
  if (requested_height() <= height) return true;
  // The largest step that fits: the content's height grows with the step.
  int fitting = 0;
  int too_tall = steps;
  // Invariant: step `fitting` fits, or is 0, and `too_tall` does not fit. The loop stops once the
  // two are neighbours.
  while (too_tall - fitting > 1) {
    const int middle = (fitting + too_tall) / 2;
    apply(middle);
    if (requested_height() <= height) {
      fitting = middle;
    } else {
      too_tall = middle;
    }
  }
  apply(fitting);
  // Even step 0 may be too tall; the answer is then false, with the paddings left at 0.
  return requested_height() <= height;
}

}  // namespace tovrel::kit
