// Registers the animator and its asset kinds: the modules below first, then this one's own types. Safe
// to call more than once.
#pragma once

namespace cw {

void RegisterAnimTypes();

}  // namespace cw
