// Registers bodies, colliders, joints and the physics asset kinds: the modules below first, then this
// one's own types. Safe to call more than once.
#pragma once

namespace cw {

void RegisterPhysicsTypes();

}  // namespace cw
