#include "engine/physics/colliders/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

#include "engine/physics/BulletMath.h"

namespace cw {

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
  t.Base<Collider>().Field("center", &BoxCollider::center).Field("size", &BoxCollider::size).AtLeast(0);
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(Vec3 scale, bool) {
  const Vec3 half = glm::max(glm::abs(size * scale) * 0.5f, Vec3(1e-4f));
  auto shape = std::make_unique<btBoxShape>(ToBt(half));
  // Bullet keeps the margin inside the box; a margin thicker than the box would turn it inside out.
  const float smallest = std::min({half.x, half.y, half.z});
  if (smallest < 0.4f) {
    shape->setMargin(smallest * 0.1f);
  }
  return shape;
}

bool BoxCollider::ShapeChanged() {
  const bool changed = built_ != size;
  built_ = size;
  return changed;
}

CW_REGISTER_COMPONENT(BoxCollider)

}  // namespace cw
