/*
 * Builds a Bullet sphere from the radius and the world scale, and reports a changed radius so that
 * the shape can be rebuilt.
 */
#include "engine/physics/colliders/SphereCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace cw {

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
  t.Base<Collider>().Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius).AtLeast(0);
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(Vec3 scale, bool) {
  const Vec3 s = glm::abs(scale);
  // The sign of a mirrored scale is dropped: radius 0.5 under scale (1, -3, 2) gives 1.5.
  return std::make_unique<btSphereShape>(std::fabs(radius) * std::max({s.x, s.y, s.z}));
}

bool SphereCollider::ShapeChanged() {
  const bool changed = built_ != radius;
  built_ = radius;
  return changed;
}

CW_REGISTER_COMPONENT(SphereCollider)

}  // namespace cw
