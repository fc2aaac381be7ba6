// A plane as a unit normal and a distance: points p with dot(normal, p) + distance = 0 lie on it.
// The positive side is where the normal points.
#pragma once

#include "engine/core/Math.h"

namespace cw {

struct Plane {
  Vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;

  // A zero normal falls back to +y so the plane stays usable.
  static Plane FromNormalAndPoint(Vec3 n, Vec3 point) {
    Plane p;
    p.normal = SafeNormalize(n, kUp);
    p.distance = -glm::dot(p.normal, point);
    return p;
  }
  float SignedDistance(Vec3 p) const { return glm::dot(normal, p) + distance; }
};

}  // namespace cw
