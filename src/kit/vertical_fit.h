// Fits a window's content to a window shorter than the content asks for, by
// shrinking the vertical padding that pack and grid keep around its
// descendants, all by one factor. Tk's packer would otherwise unmap the
// last lines for which no room is left. Heights of the widgets themselves
// are left to the form.
#pragma once

#include <tcl.h>

#include <set>
#include <string>
#include <vector>

namespace tovrel::kit {

class VerticalFit {
 public:
  // For the Tk window `path` ("." is the main window) and its descendants;
  // the padding they have on each fit() call's first sight of them is their
  // full padding.
  explicit VerticalFit(Tcl_Interp* interp, std::string path = ".");

  // Gives each padding its full size where the content fits the window's
  // height with it, and otherwise the largest common fraction of it that
  // lets the content fit, down to none; changes nothing while the padding
  // already stands at its full size and fits. Returns whether the content
  // fits the window (false also while the window has no height yet).
  bool fit();
  // Returns the content's height with no padding at all: the least it can
  // fit into. Leaves the padding as it stood.
  int smallest_height();
  // Returns the fraction of the full padding now given, from 0 to 1.
  double factor() const { return static_cast<double>(step_) / steps; }

 private:
  static constexpr int steps = 32;
  struct Spacing {
    std::string path;
    std::string manager;  // "pack" or "grid"
    int before = 0;
    int after = 0;
  };
  void find_spacings(const std::string& path);
  void apply(int step);
  // The height the content asks for, once Tk has placed everything.
  int requested_height();

  Tcl_Interp* interp_;
  std::string path_;
  std::vector<Spacing> spacings_;
  std::set<std::string> seen_;
  int step_ = steps;
};

}  // namespace tovrel::kit
