#include "kit/tk_bridge.h"

#include <tk.h>

#include <unordered_map>

namespace tovrel::kit::detail {

int init_tk(Tcl_Interp* interp) { return Tk_Init(interp); }

void sync_display(Tcl_Interp* interp) {
  const Tk_Window main_window = Tk_MainWindow(interp);
  if (main_window != nullptr) XSync(Tk_Display(main_window), False);
}

bool has_main_window(Tcl_Interp* interp) {
  if (Tk_MainWindow(interp) != nullptr) return true;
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
  return Tk_PhotoPutBlock(interp, photo, &block, 0, 0, width, height, TK_PHOTO_COMPOSITE_SET) ==
         TCL_OK;
}

struct HeldResources::State {
  Tcl_Interp* interp = nullptr;
  Tk_Window main_window = nullptr;  // null once it is destroyed
  std::unordered_map<std::string, XColor*> colors;
  std::unordered_map<std::string, Tk_Font> fonts;
};

namespace {

// Tk frees its font tables with the main window, so whatever is held goes
// first, when the window's DestroyNotify arrives (also when the user closes
// it).
void on_main_window_event(ClientData data, XEvent* event) {
  if (event->type != DestroyNotify) return;
  auto* held = static_cast<HeldResources*>(data);
  held->release();
}

}  // namespace

HeldResources::HeldResources(Tcl_Interp* interp) : state_(std::make_unique<State>()) {
  state_->interp = interp;
  state_->main_window = Tk_MainWindow(interp);
  if (state_->main_window == nullptr) {
    Tcl_ResetResult(interp);
    return;
  }
  Tk_CreateEventHandler(state_->main_window, StructureNotifyMask, on_main_window_event, this);
}

HeldResources::~HeldResources() { release(); }

void HeldResources::hold_color(const std::string& name) {
  Tk_Window window = state_->main_window;
  if (window == nullptr || state_->colors.contains(name)) return;
  XColor* color = Tk_GetColor(state_->interp, window, Tk_GetUid(name.c_str()));
  if (color == nullptr) {
    Tcl_ResetResult(state_->interp);
    return;
  }
  state_->colors.emplace(name, color);
}

void HeldResources::hold_font(const std::string& description) {
  Tk_Window window = state_->main_window;
  if (window == nullptr || state_->fonts.contains(description)) return;
  Tk_Font font = Tk_GetFont(state_->interp, window, description.c_str());
  if (font == nullptr) {
    Tcl_ResetResult(state_->interp);
    return;
  }
  state_->fonts.emplace(description, font);
}

void HeldResources::release() {
  if (state_->main_window != nullptr) {
    Tk_DeleteEventHandler(state_->main_window, StructureNotifyMask, on_main_window_event, this);
    state_->main_window = nullptr;
  }
  for (auto& [name, color] : state_->colors) Tk_FreeColor(color);
  state_->colors.clear();
  for (auto& [description, font] : state_->fonts) Tk_FreeFont(font);
  state_->fonts.clear();
}

}  // namespace tovrel::kit::detail
