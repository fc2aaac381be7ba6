// A capsule collider: `height` is the whole length including both round ends (never less than two
// radii), along local x, y or z (`direction` 0, 1 or 2), centred at `center`.
#pragma once

#include "engine/physics/colliders/Collider.h"

namespace cw {

class CapsuleCollider : public Collider {
  CW_COMPONENT(CapsuleCollider)
 public:
  Vec3 center{0.0f};
  float radius = 0.5f;
  float height = 2.0f;
  int32_t direction = 1;

  static void Reflect(TypeBuilder<CapsuleCollider>& t);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale, bool dynamic) override;
  Vec3 Center() const override { return center; }
  bool ShapeChanged() override;

 private:
  Vec3 built_{-1.0f};
};

}  // namespace cw
