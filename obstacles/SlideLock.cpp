#include "obstacles/SlideLock.h"

#include <cmath>

#include "engine/physics/bodies/RigidBody.h"

namespace {
// How close to a world axis the sideways axis must lie for the plain world code to serve.
constexpr float kOnAxis = 0.9999f;
}  // namespace

SlideLock SlideLock::Along(cw::Quat ownerRotation) {
  const cw::Vec3 right = ownerRotation * cw::kRight;
  const cw::Vec3 up = ownerRotation * cw::kUp;
  // A level stretch along a world axis: the world's own code, exactly as before any turn.
  if (std::fabs(up.y) >= kOnAxis) {
    if (std::fabs(right.x) >= kOnAxis) return {kSlideAlongX, cw::kIdentity};
    if (std::fabs(right.z) >= kOnAxis) return {kSlideAlongZ, cw::kIdentity};
  }
  return {kSlideAlongX, ownerRotation};
}

void SlideLock::ApplyTo(cw::RigidBody& body) const { body.SetConstraints(code, frame); }
