// Scene queries against the current world's physics. Each brings the physics world up to date first,
// so objects moved by code since the last step are found where they are now.
//  - Raycast: the nearest collider along the ray within maxDistance (direction need not be unit length;
//    a zero direction hits nothing).
//  - CheckSphere: whether any collider touches or lies inside the sphere.
//  - OverlapBox / OverlapSphere: every collider touching the volume, once each, ordered by when the
//    collider was made (instance id), which is stable from run to run.
// A collider counts when its own object's layer is in `mask`; triggers count unless includeTriggers is false.
#pragma once

#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

namespace cw {

class Collider;

struct Physics {
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      bool includeTriggers = true);
  static bool CheckSphere(Vec3 centre, float radius, LayerMask mask, bool includeTriggers = true);
  static std::vector<Collider*> OverlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation, LayerMask mask,
                                           bool includeTriggers = true);
  static std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, LayerMask mask, bool includeTriggers = true);
};

}  // namespace cw
