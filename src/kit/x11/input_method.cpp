// The input method on X11, held back while Tk starts.
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <tk.h>

#include <map>

#include "kit/platform.h"
#include "kit/x11/x11.h"

namespace tovrel::kit::detail {

namespace {

// What Tk asked Xlib for when it opened the display: the callback that opens
// Tk's input method, held back until the event loop runs.
struct DeferredInputMethod {
  XIDProc callback = nullptr;
  XPointer client_data = nullptr;
};

struct InputMethods {
  bool is_deferring = false;  // while Tk_Init runs
  std::map<Display*, DeferredInputMethod> deferred;
  std::map<Display*, XIM> opened;
};

InputMethods& input_methods() {
  static InputMethods methods;
  return methods;
}

}  // namespace

bool draw_text_in_given_order() {
  // Tk on X11 draws a string's characters as given, without reordering.
  return true;
}

int init_tk(Tcl_Interp* interp) {
  input_methods().is_deferring = true;
  const int code = init_tk_with_used_scripts(interp, Tk_Init);
  input_methods().is_deferring = false;
  return code;
}

void open_deferred_input_method(Tcl_Interp* interp) {
  const Tk_Window main_window = Tk_MainWindow(interp);
  if (main_window == nullptr) return;
  Display* display = Tk_Display(main_window);
  auto& deferred = input_methods().deferred;
  const auto found = deferred.find(display);
  if (found == deferred.end()) return;
  const DeferredInputMethod held_back = found->second;
  deferred.erase(found);
  // What Tk's display opening would have done: Xlib calls the callback at
  // once when an input method is there, and Tk opens it then.
  XRegisterIMInstantiateCallback(display, nullptr, nullptr, nullptr, held_back.callback,
                                 held_back.client_data);
}

bool has_deferred_input_method(void* display) {
  return input_methods().deferred.contains(static_cast<Display*>(display));
}

bool has_input_method(void* display) {
  const auto& opened = input_methods().opened;
  const auto found = opened.find(static_cast<Display*>(display));
  return found != opened.end() && found->second != nullptr;
}

}  // namespace tovrel::kit::detail

// Tk opens the display's input method while Tk_Init opens the display, and
// Xlib reads the locale's whole Compose table for it a character at a time,
// three times over (Tk's XOpenIM, then the XRegisterIMInstantiateCallback
// that tries one and calls back to open another): some 30 ms before the
// window can show anything. Nobody types before the event loop runs, so
// while Tk_Init runs there is no input method yet and the callback is held
// back; open_deferred_input_method() hands it to Xlib when the loop starts.
// Weak, so that a test program may stand in for them.
namespace {

template <class Function>
Function* next_definition(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" __attribute__((weak)) XIM XOpenIM(Display* display, _XrmHashBucketRec* database,
                                             char* resource_name, char* resource_class) {
  using tovrel::kit::detail::input_methods;
  if (input_methods().is_deferring) return nullptr;
  static auto* const real =
      next_definition<XIM(Display*, _XrmHashBucketRec*, char*, char*)>("XOpenIM");
  XIM method = real(display, database, resource_name, resource_class);
  input_methods().opened[display] = method;
  return method;
}

extern "C" __attribute__((weak)) Bool XRegisterIMInstantiateCallback(
    Display* display, _XrmHashBucketRec* database, char* resource_name, char* resource_class,
    XIDProc callback, XPointer client_data) {
  using tovrel::kit::detail::input_methods;
  if (input_methods().is_deferring) {
    input_methods().deferred[display] = {callback, client_data};
    return True;
  }
  static auto* const real =
      next_definition<Bool(Display*, _XrmHashBucketRec*, char*, char*, XIDProc, XPointer)>(
          "XRegisterIMInstantiateCallback");
  return real(display, database, resource_name, resource_class, callback, client_data);
}
