// The floor the start-up is measured against: a bare embedded Tk window of
// the program's size, mapped once; when it is mapped and the loop has
// nothing left to do, it reports the time and its peak RSS to
// bench/paired_runs (report_to_runner.h) and the process ends. It does what
// any embedded-Tk program must do before it can show anything, and nothing
// more.
#include <tcl.h>
#include <tk.h>

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "report_to_runner.h"

namespace {

// Runs one command given as words; false on a Tcl error.
bool call(Tcl_Interp* interp, std::initializer_list<const char*> words) {
  std::vector<Tcl_Obj*> objects;
  for (const char* word : words) {
    Tcl_Obj* object = Tcl_NewStringObj(word, -1);
    Tcl_IncrRefCount(object);
    objects.push_back(object);
  }
  const int code = Tcl_EvalObjv(interp, static_cast<int>(objects.size()), objects.data(), 0);
  for (Tcl_Obj* object : objects) Tcl_DecrRefCount(object);
  return code == TCL_OK;
}

bool is_mapped(Tcl_Interp* interp) {
  int mapped = 0;
  return call(interp, {"winfo", "ismapped", "."}) &&
         Tcl_GetIntFromObj(nullptr, Tcl_GetObjResult(interp), &mapped) == TCL_OK && mapped != 0;
}

}  // namespace

int main(int, char** argv) {
  Tcl_FindExecutable(argv[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    std::fprintf(stderr, "floor_window: %s\n", Tcl_GetStringResult(interp));
    return 1;
  }
  if (!call(interp, {"wm", "geometry", ".", "500x770"})) return 1;
  while (!is_mapped(interp)) Tcl_DoOneEvent(TCL_ALL_EVENTS);
  if (!call(interp, {"update"})) return 1;
  if (!tovrel::bench::report_to_runner()) return 1;
  // Like the start-up harness, the process ends without tearing the window
  // down: the X server frees it with the connection.
  return 0;
}
