// Registers the scene folder's asset kinds (templates, scenes): the modules below first, then this
// one's own types. Safe to call more than once.
#pragma once

namespace cw {

void RegisterSceneTypes();

}  // namespace cw
