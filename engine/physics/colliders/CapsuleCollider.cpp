/*
 * Turns a capsule given by its full length into the matching Bullet shape along the chosen axis,
 * and tells when changed parameters call for a new one.
 */
#include "engine/physics/colliders/CapsuleCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace cw {

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
  t.Base<Collider>()
      .Field("center", &CapsuleCollider::center)
      .Field("radius", &CapsuleCollider::radius)
      .AtLeast(0)
      .Field("height", &CapsuleCollider::height)
      .AtLeast(0)
      .Field("direction", &CapsuleCollider::direction);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(Vec3 scale, bool) {
  const Vec3 s = glm::abs(scale);
  // An axis outside 0..2 is read as y, the default.
  const int axis = direction >= 0 && direction <= 2 ? direction : 1;
  const float along = s[axis];
  const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  const float r = std::fabs(radius) * across;
  // Bullet's height is only the straight part between the round ends, so both radii come off. With
  // radius 0.5, height 2, direction 1 and scale (1, 2, 3), r is 1.5 and straight is 4 - 3 = 1; a
  // result below zero becomes 0, which leaves a ball.
  const float straight = std::max(std::fabs(height) * along - 2.0f * r, 0.0f);
  switch (axis) {
    case 0:
      return std::make_unique<btCapsuleShapeX>(r, straight);
    case 2:
      return std::make_unique<btCapsuleShapeZ>(r, straight);
    default:
      return std::make_unique<btCapsuleShape>(r, straight);
  }
}

// `center` is not compared, since the shape is built without the offset.
bool CapsuleCollider::ShapeChanged() {
  const Vec3 now(radius, height, static_cast<float>(direction));
  const bool changed = built_ != now;
  built_ = now;
  return changed;
}

CW_REGISTER_COMPONENT(CapsuleCollider)

}  // namespace cw
