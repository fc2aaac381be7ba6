// A sphere collider of `radius` (local units) centred at `center`; under a non-uniform scale it takes
// the largest axis.
#pragma once

#include "engine/physics/colliders/Collider.h"

namespace cw {

class SphereCollider : public Collider {
  CW_COMPONENT(SphereCollider)
 public:
  Vec3 center{0.0f};
  float radius = 0.5f;

  static void Reflect(TypeBuilder<SphereCollider>& t);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale, bool dynamic) override;
  Vec3 Center() const override { return center; }
  bool ShapeChanged() override;

 private:
  float built_ = -1.0f;
};

}  // namespace cw
