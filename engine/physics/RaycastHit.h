// The nearest hit of a ray cast.
#pragma once

#include "engine/core/Math.h"

namespace cw {

class Collider;
class RigidBody;
class SceneObject;

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
  RigidBody* rigidbody = nullptr;  // none for a static collider
  SceneObject* object = nullptr;   // the collider's scene object
};

}  // namespace cw
