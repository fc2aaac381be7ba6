// What a component is told when one of its colliders starts touching another solid collider.
// `collider` is the other side's collider, `other` that collider's scene object, `otherBody` its rigid
// body (none for a static collider). relativeVelocity is the other side's velocity minus this side's at
// the first contact point, as they were at the start of the step in which they met (the impact speed,
// before the solver took it away); contactPoints are world points of the contact (up to four).
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace cw {

class Collider;
class RigidBody;
class SceneObject;

struct Collision {
  Collider* collider = nullptr;
  SceneObject* other = nullptr;
  RigidBody* otherBody = nullptr;
  Vec3 relativeVelocity{0.0f};
  std::vector<Vec3> contactPoints;
};

}  // namespace cw
