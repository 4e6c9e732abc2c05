// Tk's start reads the bindings of every classic widget and the whole of
// ttk (its widgets' bindings and six themes). The kit makes buttons,
// entries, text, labels, frames, canvases and menus and shows Tk's icons;
// it makes no listbox, panedwindow, scale, scrollbar or spinbox and no ttk
// widget. While Tk_Init runs, the scripts of those are not read, and of
// ttk only its fonts are: the named fonts (TkDefaultFont and the like) the
// classic widgets take by default.
#include <tcl.h>

#include <array>
#include <string>
#include <string_view>

#include "kit/x11/x11.h"

namespace tovrel::kit::detail {

namespace {

struct HeldSource {
  Tcl_ObjCmdProc* proc = nullptr;
  ClientData data = nullptr;
};

constexpr std::array<std::string_view, 5> unused_tk_scripts = {
    "listbox.tcl", "panedwindow.tcl", "scale.tcl", "scrlbar.tcl", "spinbox.tcl"};

std::string_view file_name(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view directory_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

int source_used_scripts(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const auto* held = static_cast<const HeldSource*>(data);
  const std::string_view path = Tcl_GetString(objv[objc - 1]);
  const std::string_view name = file_name(path);
  const std::string_view directory = file_name(directory_of(path));
  if (directory == "ttk" && name == "ttk.tcl") {
    // Only the fonts, read as ttk.tcl would.
    std::string fonts(directory_of(path));
    fonts += "/fonts.tcl";
    std::array<Tcl_Obj*, 4> words{objv[0], Tcl_NewStringObj("-encoding", -1),
                                  Tcl_NewStringObj("utf-8", -1),
                                  Tcl_NewStringObj(fonts.data(), static_cast<int>(fonts.size()))};
    for (Tcl_Obj* word : words) Tcl_IncrRefCount(word);
    const int code = held->proc(held->data, interp, static_cast<int>(words.size()), words.data());
    for (Tcl_Obj* word : words) Tcl_DecrRefCount(word);
    return code;
  }
  if (directory != "ttk") {
    for (const std::string_view unused : unused_tk_scripts) {
      if (name == unused) return TCL_OK;
    }
  }
  return held->proc(held->data, interp, objc, objv);
}

}  // namespace

int init_tk_with_used_scripts(Tcl_Interp* interp, int (*init)(Tcl_Interp*)) {
  Tcl_CmdInfo source{};
  if (Tcl_GetCommandInfo(interp, "source", &source) == 0 || source.objProc == nullptr) {
    return init(interp);
  }
  HeldSource held{source.objProc, source.objClientData};
  Tcl_CmdInfo filtered = source;
  filtered.objProc = source_used_scripts;
  filtered.objClientData = &held;
  Tcl_SetCommandInfo(interp, "source", &filtered);
  const int code = init(interp);
  Tcl_SetCommandInfo(interp, "source", &source);
  return code;
}

}  // namespace tovrel::kit::detail
