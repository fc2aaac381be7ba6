// What the autoplay's steering files share: the lane and stroke measures and the small geometry of
// boxes in the hand's frame. Only autoplay/HandPlan*.cpp include it.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/physics/colliders/BoxCollider.h"
#include "engine/scene/SceneObject.h"
#include "hand/InputController.h"

namespace cw::autoplay::plan {


// How wide the runner's lane is: a piece this close to the path's middle would meet him.
inline constexpr float kLaneHalfWidth = 2.0f;
// How far out a wall stroke goes on each side of the runner.
inline constexpr float kStrokeHalfWidth = 6.0f;
// How far ahead along the path a loose piece is still the runner's concern.
inline constexpr float kHorizon = 40.0f;
inline constexpr float kArrive = 0.5f;
// How far ahead a gap needs the hand.
inline constexpr float kGapDue = 24.0f;
// A gap button nearer than this ahead of the runner comes before everything else.
inline constexpr float kButtonLastChance = 6.0f;
// A piece closer than this ahead in the lane comes before a gap that is due.
inline constexpr float kPieceClose = 10.0f;
// How deep behind the nearest piece in the lane a stroke still aims: about one row of a wall.
inline constexpr float kFrontRows = 2.0f;
// A lane piece nearer than this ahead of the runner, and further out than kNoSweepBackSide on the side
// a wipe has reached, keeps the hand at that end rather than sweeping it back across his line.
inline constexpr float kNoSweepBackAhead = 3.0f;
inline constexpr float kNoSweepBackSide = 0.6f;

inline Vec2 Flat(Vec3 v) { return Vec2(v.x, v.z); }
inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

inline Vec2 Unit(Vec2 v) {
  const float n = std::sqrt(Dot(v, v));
  return n > 1e-6f ? v / n : Vec2(1.0f, 0.0f);
}

// Half the width of a box collider on `o` along its own x, in world units (0 when it has none).
inline float HalfWidthX(const SceneObject& o) {
  const BoxCollider* box = o.GetComponent<BoxCollider>();
  return box ? 0.5f * box->size.x * std::fabs(o.transform.LossyScale().x) : 0.0f;
}

// Half the length of the box collider on `o` along its own z, in world units (0 when it has none).
inline float HalfLengthZ(const SceneObject& o) {
  const BoxCollider* box = o.GetComponent<BoxCollider>();
  return box ? 0.5f * box->size.z * std::fabs(o.transform.LossyScale().z) : 0.0f;
}

inline Vec2 HandAt(const InputController& hand) {
  const Vec3 p = hand.transform().LocalPosition();
  return Vec2(p.x, p.z);
}


}  // namespace cw::autoplay::plan
