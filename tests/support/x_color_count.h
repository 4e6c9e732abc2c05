// Counts Tk's color allocations that reach the X server one round trip
// each. Linking this in replaces the kit's stand-ins for XAllocColor and
// XAllocNamedColor with ones that, like them, answer from the kit's batched
// replies first, and count the rest.
#pragma once

namespace tovrel::testing {

// The count so far; tests reset it as they need.
int& colors_asked_one_by_one();

}  // namespace tovrel::testing
