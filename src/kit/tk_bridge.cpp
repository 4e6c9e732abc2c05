#include "kit/tk_bridge.h"

#include <tk.h>

namespace tovrel::kit::detail {

int init_tk(Tcl_Interp* interp) { return Tk_Init(interp); }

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

}  // namespace tovrel::kit::detail
