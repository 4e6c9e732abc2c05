/*
 * Puts the few Tk C calls the kit needs behind plain functions and two classes bound to one Tk
 * window. HeldResources keeps one Tk reference per color, font and line color in maps keyed by
 * name, and gives them all back in release(), which runs from its DestroyNotify handler or from
 * its destructor, whichever comes first. CornerPainter keeps its state behind a pointer that Tk
 * gets as client data. Window events and image changes queue one idle call that copies the four
 * corner images into the window and its surfaces. A DestroyNotify, or the destructor, removes the
 * handlers and frees the images.
 */
#include "kit/tk_bridge.h"

#include <tk.h>

#include <algorithm>
#include <unordered_map>

#include "kit/platform.h"

namespace tovrel::kit::detail {

// Once the main window is gone there is no display left to sync, so the call does nothing.
void sync_display(Tcl_Interp* interp) {
  const Tk_Window main_window = Tk_MainWindow(interp);
  if (main_window != nullptr) XSync(Tk_Display(main_window), False);
}

bool has_main_window(Tcl_Interp* interp) {
  if (Tk_MainWindow(interp) != nullptr) return true;
  // Clears whatever Tk_MainWindow left in the result, so a false answer carries no error text.
  Tcl_ResetResult(interp);
  return false;
}

bool put_rgba(Tcl_Interp* interp, const char* name, const unsigned char* rgba, int width,
              int height) {
  Tk_PhotoHandle photo = Tk_FindPhoto(interp, name);
  if (photo == nullptr) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("no such photo image", -1));
    return false;
  }
  // Rows are width * 4 bytes apart (width 10 gives a pitch of 40), and the offsets 0 to 3 take
  // red, green, blue and alpha in that byte order.
  Tk_PhotoImageBlock block{};
  // Tk only reads the pixels; the block type lacks const.
  block.pixelPtr = const_cast<unsigned char*>(rgba);
  block.width = width;
  block.height = height;
  block.pitch = width * 4;
  block.pixelSize = 4;
  block.offset[0] = 0;
  block.offset[1] = 1;
  block.offset[2] = 2;
  block.offset[3] = 3;
  // TK_PHOTO_COMPOSITE_SET replaces the photo's pixels instead of blending the new alpha over what
  // is there.
  return Tk_PhotoPutBlock(interp, photo, &block, 0, 0, width, height, TK_PHOTO_COMPOSITE_SET) ==
         TCL_OK;
}

// Each map holds one Tk reference per key. The contains() checks before each Tk_Get call keep a
// second reference from being taken for the same name.
struct HeldResources::State {
  struct LineColor {
    XColor* color = nullptr;
    GC line_context = nullptr;
    GC arrow_context = nullptr;
  };
  Tcl_Interp* interp = nullptr;
  Tk_Window window = nullptr;  // null once it is destroyed
  bool is_main_window = false;
  std::unordered_map<std::string, XColor*> colors;
  std::unordered_map<std::string, Tk_Font> fonts;
  std::unordered_map<std::string, LineColor> line_colors;
};

namespace {

// Tk frees its records of the window (and, with the main window, its font
// tables) after the DestroyNotify, so whatever is held goes then (also when
// the user closes the window).
void on_window_event(ClientData data, XEvent* event) {
  // Other StructureNotify events, such as a new size or mapping, leave everything held.
  if (event->type != DestroyNotify) return;
  auto* held = static_cast<HeldResources*>(data);
  held->release();
}

}  // namespace

HeldResources::HeldResources(Tcl_Interp* interp, const std::string& path)
    : state_(std::make_unique<State>()) {
  state_->interp = interp;
  Tk_Window main_window = Tk_MainWindow(interp);
  // An unknown path leaves an error in the result, which is cleared below; the object then holds
  // nothing and each call returns at once.
  state_->window =
      main_window != nullptr ? Tk_NameToWindow(interp, path.c_str(), main_window) : nullptr;
  if (state_->window == nullptr) {
    Tcl_ResetResult(interp);
    return;
  }
  // Only the main window's release also calls forget_prefetched_colors.
  state_->is_main_window = state_->window == main_window;
  // `this` is the client data, so the handler must go before the object does; release() deletes
  // it.
  Tk_CreateEventHandler(state_->window, StructureNotifyMask, on_window_event, this);
}

HeldResources::~HeldResources() { release(); }

void HeldResources::hold_color(const std::string& name) {
  Tk_Window window = state_->window;
  if (window == nullptr || state_->colors.contains(name)) return;
  XColor* color = Tk_GetColor(state_->interp, window, Tk_GetUid(name.c_str()));
  if (color == nullptr) {
    // An unknown name is not recorded, so a later call asks Tk for it again.
    Tcl_ResetResult(state_->interp);
    return;
  }
  state_->colors.emplace(name, color);
}

void HeldResources::hold_colors(const std::vector<std::string>& names) {
  if (state_->window == nullptr) return;
  // Only names not held yet go to prefetch_colors. A name given twice is still held once, since
  // hold_color skips names already in the map.
  std::vector<std::string> missing;
  for (const std::string& name : names) {
    if (!state_->colors.contains(name)) missing.push_back(name);
  }
  prefetch_colors(state_->interp, Tk_PathName(state_->window), missing);
  for (const std::string& name : names) hold_color(name);
}

void HeldResources::hold_font(const std::string& description) {
  Tk_Window window = state_->window;
  if (window == nullptr || state_->fonts.contains(description)) return;
  Tk_Font font = Tk_GetFont(state_->interp, window, description.c_str());
  if (font == nullptr) {
    Tcl_ResetResult(state_->interp);
    return;
  }
  state_->fonts.emplace(description, font);
}

void HeldResources::hold_line_color(const std::string& name) {
  Tk_Window window = state_->window;
  if (window == nullptr || state_->line_colors.contains(name)) return;
  XColor* color = Tk_GetColor(state_->interp, window, Tk_GetUid(name.c_str()));
  if (color == nullptr) {
    Tcl_ResetResult(state_->interp);
    return;
  }
  // The values Tk's canvas line item gives for its contexts.
  XGCValues values{};
  values.foreground = color->pixel;
  values.line_width = 1;
  values.cap_style = CapButt;
  values.join_style = JoinRound;
  constexpr unsigned long mask = GCForeground | GCLineWidth | GCCapStyle | GCJoinStyle;
  // Both contexts share the foreground, cap and join. The second one differs only in a line width
  // of 0.
  const GC line_context = Tk_GetGC(window, mask, &values);
  values.line_width = 0;
  const GC arrow_context = Tk_GetGC(window, mask, &values);
  state_->line_colors.emplace(name, State::LineColor{color, line_context, arrow_context});
}

void HeldResources::hold_line_colors(const std::vector<std::string>& names) {
  if (state_->window == nullptr) return;
  std::vector<std::string> missing;
  for (const std::string& name : names) {
    if (!state_->line_colors.contains(name)) missing.push_back(name);
  }
  // Sorting and dropping repeats means each missing name goes to prefetch_colors once.
  std::sort(missing.begin(), missing.end());
  missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
  prefetch_colors(state_->interp, Tk_PathName(state_->window), missing);
  for (const std::string& name : names) hold_line_color(name);
}

void HeldResources::release() {
  // A null window also makes a second call return here, after the first has cleared it.
  if (state_->window == nullptr) return;  // released already, or never held anything
  // The window's record is still whole here: its DestroyNotify comes before
  // Tk frees it.
  Display* display = Tk_Display(state_->window);
  if (state_->is_main_window) forget_prefetched_colors(display);
  // The handler is removed first, so no later DestroyNotify calls release() through a pointer that
  // may no longer be valid.
  Tk_DeleteEventHandler(state_->window, StructureNotifyMask, on_window_event, this);
  state_->window = nullptr;
  for (auto& [name, color] : state_->colors) Tk_FreeColor(color);
  state_->colors.clear();
  for (auto& [description, font] : state_->fonts) Tk_FreeFont(font);
  state_->fonts.clear();
  for (auto& [name, held] : state_->line_colors) {
    // Each line color's two contexts are freed before its color.
    Tk_FreeGC(display, held.line_context);
    Tk_FreeGC(display, held.arrow_context);
    Tk_FreeColor(held.color);
  }
  state_->line_colors.clear();
}

// `names` are the image names last passed to show(), and `images` holds their handles in the same
// order. `is_pending` tells whether a draw_corners idle call is queued.
struct CornerPainter::State {
  Tcl_Interp* interp = nullptr;
  Tk_Window window = nullptr;  // null once Tk destroys it
  std::vector<Tk_Window> surfaces;
  std::array<std::string, 4> names;
  std::array<Tk_Image, 4> images{};
  int size = 0;
  bool is_pending = false;
};

namespace {

void draw_corners(ClientData data) {
  auto* state = static_cast<CornerPainter::State*>(data);
  state->is_pending = false;
  const Tk_Window window = state->window;
  // The flag is cleared first, so any event from here on can queue a new draw. Nothing is drawn
  // while the window is unmapped or no size is set.
  if (window == nullptr || !Tk_IsMapped(window) || state->size <= 0) return;
  const int size = state->size;
  const int width = Tk_Width(window);
  const int height = Tk_Height(window);
  // For a window 100 wide and 60 high with size 8, the corners start at (0,0), (92,0), (0,52) and
  // (92,52).
  const std::array<std::pair<int, int>, 4> origins = {
      {{0, 0}, {width - size, 0}, {0, height - size}, {width - size, height - size}}};
  // The window itself at (0, 0), then each surface where it lies in it.
  std::vector<std::pair<Tk_Window, std::pair<int, int>>> targets = {{window, {0, 0}}};
  for (const Tk_Window surface : state->surfaces) {
    // Tk_X and Tk_Y give the surface's place inside its parent, so the corner squares and the
    // surfaces share the window's coordinates.
    targets.push_back({surface, {Tk_X(surface), Tk_Y(surface)}});
  }
  for (const auto& [target, offset] : targets) {
    // A window with no X window yet has nothing to draw into.
    if (!Tk_IsMapped(target) || Tk_WindowId(target) == None) continue;
    const int left = offset.first;
    const int top = offset.second;
    const int right = left + Tk_Width(target);
    const int bottom = top + Tk_Height(target);
    for (std::size_t i = 0; i < origins.size(); ++i) {
      if (state->images[i] == nullptr) continue;
      const auto [x, y] = origins[i];
      // This is the overlap of the corner square and the target. For the north-east corner at
      // (92,0) and a 20 by 30 surface at (90,5): from (92,5) to (100,8). The image part at (0,5),
      // 8 by 3, is then drawn at (2,0) in the surface.
      const int from_x = std::max(x, left);
      const int from_y = std::max(y, top);
      const int to_x = std::min(x + size, right);
      const int to_y = std::min(y + size, bottom);
      if (from_x >= to_x || from_y >= to_y) continue;
      Tk_RedrawImage(state->images[i], from_x - x, from_y - y, to_x - from_x, to_y - from_y,
                     Tk_WindowId(target), from_x - left, from_y - top);
    }
  }
}

// Queues the drawing behind whatever Tk has queued so far, its own redraw of
// the window included.
void schedule_corners(CornerPainter::State* state) {
  if (state->window == nullptr) return;
  // Cancelling and queueing again keeps a single pending call and moves it behind anything queued
  // since.
  if (state->is_pending) Tcl_CancelIdleCall(draw_corners, state);
  Tcl_DoWhenIdle(draw_corners, state);
  state->is_pending = true;
}

// A change to a photo's contents redraws the corners with the new pixels.
void on_corner_image_changed(ClientData data, int, int, int, int, int, int) {
  schedule_corners(static_cast<CornerPainter::State*>(data));
}

void release_corner_images(CornerPainter::State* state) {
  for (Tk_Image& image : state->images) {
    if (image != nullptr) Tk_FreeImage(image);
    image = nullptr;
  }
}

// Declared ahead because on_corner_window_event calls it.
void stop_corners(CornerPainter::State* state);

// Redraws after the window's (or a surface's) own redraw: exposure, a new
// size or place, mapping, and the focus coming or going (Tk then redraws
// the focus ring, and a frame all of itself, without an Expose). Stops when
// Tk destroys the window.
void on_corner_window_event(ClientData data, XEvent* event) {
  auto* state = static_cast<CornerPainter::State*>(data);
  if (event->type == DestroyNotify) {
    stop_corners(state);
    return;
  }
  schedule_corners(state);
}

constexpr unsigned long corner_event_mask = ExposureMask | StructureNotifyMask | FocusChangeMask;

// A null window makes a repeated stop (the destructor after a DestroyNotify) do nothing.
void stop_corners(CornerPainter::State* state) {
  if (state->window == nullptr) return;
  if (state->is_pending) Tcl_CancelIdleCall(draw_corners, state);
  state->is_pending = false;
  Tk_DeleteEventHandler(state->window, corner_event_mask, on_corner_window_event, state);
  for (const Tk_Window surface : state->surfaces) {
    Tk_DeleteEventHandler(surface, corner_event_mask, on_corner_window_event, state);
  }
  release_corner_images(state);
  state->surfaces.clear();
  state->window = nullptr;
}

}  // namespace

CornerPainter::CornerPainter(Tcl_Interp* interp, const std::string& path,
                             const std::vector<std::string>& surfaces)
    : state_(std::make_unique<State>()) {
  state_->interp = interp;
  const Tk_Window main_window = Tk_MainWindow(interp);
  state_->window =
      main_window != nullptr ? Tk_NameToWindow(interp, path.c_str(), main_window) : nullptr;
  if (state_->window == nullptr) {
    Tcl_ResetResult(interp);
    return;
  }
  // The State pointer stays valid for the handlers, because unique_ptr owns it and the destructor
  // removes them first.
  Tk_CreateEventHandler(state_->window, corner_event_mask, on_corner_window_event, state_.get());
  for (const std::string& surface_path : surfaces) {
    const Tk_Window surface = Tk_NameToWindow(interp, surface_path.c_str(), main_window);
    // A surface that does not exist is skipped, and its error is cleared.
    if (surface == nullptr) {
      Tcl_ResetResult(interp);
      continue;
    }
    // A surface's own redraws hide the corner part drawn into it.
    Tk_CreateEventHandler(surface, corner_event_mask, on_corner_window_event, state_.get());
    state_->surfaces.push_back(surface);
  }
}

CornerPainter::~CornerPainter() { stop_corners(state_.get()); }

void CornerPainter::show(const std::array<std::string, 4>& images, int size) {
  State& state = *state_;
  if (state.window == nullptr) return;
  // Images are fetched anew only when the names change. A name Tk does not know leaves a null
  // handle, which draw_corners skips.
  if (images != state.names) {
    release_corner_images(&state);
    for (std::size_t i = 0; i < images.size(); ++i) {
      state.images[i] = Tk_GetImage(state.interp, state.window, images[i].c_str(),
                                    on_corner_image_changed, &state);
      if (state.images[i] == nullptr) Tcl_ResetResult(state.interp);
    }
    state.names = images;
  }
  // The size always changes and a draw is always queued, even when the names are the same.
  state.size = size;
  schedule_corners(&state);
}

const std::array<std::string, 4>& CornerPainter::images() const { return state_->names; }

}  // namespace tovrel::kit::detail
