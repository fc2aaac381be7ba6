// Registers the screen interface components and sprites: the modules below first, then this one's own
// types. Safe to call more than once.
#pragma once

namespace cw {

void RegisterUiTypes();

}  // namespace cw
