// Registers mesh components and the mesh asset kind: the modules below first, then this one's own
// types. Safe to call more than once.
#pragma once

namespace cw {

void RegisterMeshTypes();

}  // namespace cw
