// The PRIMARY selection on X11, answered with the logical text.
#include <X11/Xatom.h>
#include <tk.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "kit/platform.h"
#include "kit/x11/x11.h"

namespace tovrel::kit::detail {

struct SelectionServer::State {
  std::function<std::string()> selected;  // empty once the server is gone
};

namespace {

// What the selection handlers hold: freed when Tk destroys the window.
using SharedState = std::shared_ptr<SelectionServer::State>;

int copy_out(const std::string& text, int offset, char* buffer, int max_bytes) {
  if (offset < 0 || static_cast<std::size_t>(offset) >= text.size()) return 0;
  const std::size_t count =
      std::min(text.size() - static_cast<std::size_t>(offset), static_cast<std::size_t>(max_bytes));
  std::memcpy(buffer, text.data() + offset, count);
  return static_cast<int>(count);
}

// UTF8_STRING: Tk passes what the handler gives on untouched.
int fetch_utf8(ClientData data, int offset, char* buffer, int max_bytes) {
  const SharedState& state = *static_cast<SharedState*>(data);
  if (!state->selected) return -1;
  return copy_out(state->selected(), offset, buffer, max_bytes);
}

// STRING: Tk converts what the handler gives from Tcl's own UTF-8 to
// Latin-1, in which only NUL is written differently (C0 80).
int fetch_latin1(ClientData data, int offset, char* buffer, int max_bytes) {
  const SharedState& state = *static_cast<SharedState*>(data);
  if (!state->selected) return -1;
  const std::string text = state->selected();
  if (!fits_latin1(text)) return -1;
  std::string tcl_form;
  for (const char c : text) {
    if (c == '\0') {
      tcl_form += "\xC0\x80";
    } else {
      tcl_form += c;
    }
  }
  return copy_out(tcl_form, offset, buffer, max_bytes);
}

void on_selection_window_event(ClientData data, XEvent* event) {
  if (event->type != DestroyNotify) return;
  delete static_cast<SharedState*>(data);
}

}  // namespace

SelectionServer::SelectionServer(Tcl_Interp* interp, const std::string& path,
                                 std::function<std::string()> selected)
    : state_(std::make_shared<State>()) {
  state_->selected = std::move(selected);
  Tk_Window window = Tk_NameToWindow(interp, path.c_str(), Tk_MainWindow(interp));
  if (window == nullptr) {
    Tcl_ResetResult(interp);
    return;
  }
  auto* held = new SharedState(state_);
  // STRING first: Tk then adds a UTF8_STRING handler of the same function,
  // which the second call replaces.
  Tk_CreateSelHandler(window, XA_PRIMARY, XA_STRING, fetch_latin1, held, XA_STRING);
  const Atom utf8 = Tk_InternAtom(window, "UTF8_STRING");
  Tk_CreateSelHandler(window, XA_PRIMARY, utf8, fetch_utf8, held, utf8);
  Tk_CreateEventHandler(window, StructureNotifyMask, on_selection_window_event, held);
}

SelectionServer::~SelectionServer() { state_->selected = nullptr; }

bool fits_latin1(const std::string& text) {
  // Latin-1 is U+0000 to U+00FF: in UTF-8, ASCII bytes and the two-byte
  // sequences led by C2 or C3.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) continue;
    if ((byte != 0xC2 && byte != 0xC3) || i + 1 >= text.size()) return false;
    ++i;
  }
  return true;
}

}  // namespace tovrel::kit::detail
