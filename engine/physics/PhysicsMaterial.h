// A physics surface material (asset kind "physics_material"): friction and bounciness.
// Two touching surfaces use the smaller friction and the larger bounciness.
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/scene/Assets.h"

namespace cw {

class PhysicsMaterial : public Asset {
  CW_ASSET(PhysicsMaterial, "physics_material")
 public:
  static constexpr float kDefaultFriction = 0.6f;
  float friction = kDefaultFriction;  // >= 0
  float bounciness = 0.0f;            // 0 (dead) .. 1 (keeps all its speed)

  static void Reflect(TypeBuilder<PhysicsMaterial>& t);
};

}  // namespace cw
