// The lock that lets a plank or a gap lever slide only along its owner's sideways axis, on any heading
// of the track. On a stretch along a world axis it is the plain freeze code (124: slide along world x,
// 118: slide along world z); on any other heading it is code 124 measured in the owner's frame.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace cw {
class RigidBody;
class Transform;
}  // namespace cw

struct SlideLock {
  static constexpr int32_t kSlideAlongZ = 118;  // freeze position x and y and all rotation
  static constexpr int32_t kSlideAlongX = 124;  // freeze position y and z and all rotation

  int32_t code = kSlideAlongX;
  cw::Quat frame{1.0f, 0.0f, 0.0f, 0.0f};  // the axes the code refers to (world space)

  // The lock for an obstacle turned by `ownerRotation` (world space).
  static SlideLock Along(cw::Quat ownerRotation);
  void ApplyTo(cw::RigidBody& body) const;
};
