// Inside the kit only: text crossing between standard UTF-8 and Tcl's own
// form, and the one-time start of Tcl's library. tcl_call.cpp defines them.
#pragma once

#include <tcl.h>

#include <string>
#include <string_view>

namespace tovrel::kit::detail {

// Makes Tcl ready for encodings and interpreters; safe to call often.
void ensure_tcl_started();

// Returns a new (unreferenced) Tcl string object holding `utf8`; 4-byte
// sequences, NUL bytes and invalid bytes become what Tcl expects inside.
Tcl_Obj* new_string_object(std::string_view utf8);
// Returns the text of `object` in standard UTF-8.
std::string string_of(Tcl_Obj* object);

}  // namespace tovrel::kit::detail
