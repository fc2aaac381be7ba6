#include "level/PlankReach.h"

#include <algorithm>
#include <cmath>

#include "engine/path/PathHolder.h"
#include "engine/physics/colliders/BoxCollider.h"
#include "engine/scene/SceneObject.h"
#include "hand/InputController.h"

namespace plank_reach {

namespace {
// How far the runner's approach is searched, and in what steps (scene units along the path).
constexpr float kApproach = 40.0f;
constexpr float kStep = 0.5f;
// The hand must be able to stand this far clear of the plank's outer side before it pushes.
constexpr float kClear = 0.3f;
// Nearer than this the plank is too close to the runner to be pushed in before he reaches the gap.
constexpr float kLatestDepth = 5.0f;

// How far the hand reaches sideways from its centre: the widest of its boxes along its own x.
float HandHalfWidth(const InputController& hand) {
  float half = 0.0f;
  for (const cw::BoxCollider* box : hand.Owner()->GetComponents<cw::BoxCollider>()) {
    half = std::max(half, std::fabs(box->center.x) + 0.5f * box->size.x);
  }
  return half > 0.0f ? half : 1.0f;
}
}  // namespace

bool HandGetsOutside(cw::PathHolder& path, float distance, const cw::SceneObject& item, cw::Vec3 plankLocal,
                     float plankHalfWidth, const InputController& hand) {
  const cw::Vec3 middle = item.transform.TransformPoint(plankLocal);
  cw::Vec3 out = item.transform.Rotation() * cw::Vec3(plankLocal.x >= 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f);
  out.y = 0.0f;
  out = cw::SafeNormalize(out);
  // Where the hand's centre stands when it waits just outside the plank, in the world.
  const cw::Vec3 wait = middle + out * (plankHalfWidth + HandHalfWidth(hand) + kClear);
  const float zMin = std::max(hand.zLimits.x, kLatestDepth), zMax = hand.zLimits.y;
  for (float u = distance - kApproach; u <= distance; u += kStep) {
    if (u < 0.0f) continue;
    // The hand lives in the runner's frame, which follows the path's pose where he is.
    const cw::Vec3 at = path.PointAtDistance(u, cw::EndOfPath::Stop);
    const cw::Quat facing = path.RotationAtDistance(u, cw::EndOfPath::Stop);
    const cw::Vec3 local = glm::inverse(facing) * (wait - at);
    if (local.z < zMin || local.z > zMax) continue;
    if (std::fabs(local.x) <= InputController::SideReachAt(local.z)) return true;
  }
  return false;
}

}  // namespace plank_reach
