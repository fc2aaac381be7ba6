// Registers fracture components: the modules below first, then this one's own types. Safe to call more
// than once.
#pragma once

namespace cw {

void RegisterFractureTypes();

}  // namespace cw
