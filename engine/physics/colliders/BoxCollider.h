// A box collider: `size` along the object's local axes, centred at `center` (local units).
#pragma once

#include "engine/physics/colliders/Collider.h"

namespace cw {

class BoxCollider : public Collider {
  CW_COMPONENT(BoxCollider)
 public:
  Vec3 center{0.0f};
  Vec3 size{1.0f};

  static void Reflect(TypeBuilder<BoxCollider>& t);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale, bool dynamic) override;
  Vec3 Center() const override { return center; }
  bool ShapeChanged() override;

 private:
  Vec3 built_{-1.0f};
};

}  // namespace cw
