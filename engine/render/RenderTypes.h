// Registers the renderer's components, materials and textures: the modules below first, then this
// one's own types. Safe to call more than once.
#pragma once

namespace cw {

void RegisterRenderTypes();

}  // namespace cw
