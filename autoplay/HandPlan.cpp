#include "autoplay/HandPlan.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "autoplay/HandPlanShared.h"
#include "end/EndVase.h"
#include "engine/path/PathHolder.h"
#include "engine/physics/colliders/BoxCollider.h"
#include "engine/scene/SceneObject.h"
#include "hand/GrabbableObject.h"
#include "hand/InputController.h"
#include "obstacles/GapButtonsScript.h"
#include "obstacles/GapSlideLeverScript.h"
#include "obstacles/ObstaclePiece.h"
#include "obstacles/PlankObstacle.h"
#include "runner/PlayerScript.h"

namespace cw::autoplay {

using namespace plan;

HandPlan::HandPlan(const HumanLimits& limits, uint64_t seed) : limits_(limits), random_(seed * 0x9E3779B97F4A7C15ull + 1) {}

void HandPlan::Reset() {
  tasks_.clear();
  restSide_ = 1.0f;
}

float HandPlan::Noise() {
  // splitmix64: the autoplay's own numbers, so it never draws from the game's generator.
  uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  const float unit = static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);  // [0, 1)
  return (unit * 2.0f - 1.0f) * limits_.aimNoise;
}

bool HandPlan::GapDue(const SceneView& view) const {
  for (const SeenItem& item : view.Items()) {
    const bool gap = item.role == ItemRole::GapPlank || item.role == ItemRole::GapLever || item.role == ItemRole::GapButtons;
    if (gap && Known(item, view) && item.ahead > 0.0f && item.ahead < kGapDue) return true;
  }
  return false;
}

bool HandPlan::PieceClose(const SeenItem& wall, const SceneView& view) const {
  for (ObstaclePiece* piece : wall.object->GetComponentsInChildren<ObstaclePiece>()) {
    const Vec3 p = piece->Owner()->transform.Position();
    const float ahead = view.AheadOf(p);
    if (ahead > -0.5f && ahead < kPieceClose && std::fabs(view.OffPath(p)) < kLaneHalfWidth) return true;
  }
  return false;
}

bool HandPlan::Known(const SeenItem& item, const SceneView& view) const {
  return item.firstSeen >= 0.0 && view.Now() - item.firstSeen >= limits_.reactionSeconds - 1e-6;
}

HandPlan::HandReach HandPlan::Reach(const SceneView& view) const {
  // The tallest of the hand's boxes is the one that meets a wall's upper rows: aim its middle at the
  // wall. The front is as far ahead as any box reaches.
  HandReach r;
  float tallest = -1.0f;
  for (const BoxCollider* box : view.Hand()->Owner()->GetComponents<BoxCollider>()) {
    if (box->size.y > tallest) {
      tallest = box->size.y;
      r.finger = box->center.z;
    }
    r.front = std::max(r.front, box->center.z + 0.5f * box->size.z);
    r.back = std::max(r.back, 0.5f * box->size.z - box->center.z);
  }
  return r;
}

Aim HandPlan::Next(const SceneView& view) {
  Aim aim;
  InputController& hand = *view.Hand();
  const Vec2 at = HandAt(hand);
  aim.target = Vec2(restSide_ * 5.0f, 8.0f);

  // After the finish line the vases are all there is.
  if (hand.hitCheckers) {
    for (const SeenItem& item : view.Items()) {
      if (item.role == ItemRole::End && VasesAim(item, view, aim)) return aim;
    }
    aim.target = Vec2(at.x, at.y);
    return aim;
  }

  // A gap close ahead comes before what is left of a wall the runner has already passed: pieces
  // still rolling ahead of him must not keep the hand from the plank, lever or buttons.
  const bool gapDue = GapDue(view);
  for (const SeenItem& item : view.Items()) {
    if (!Known(item, view)) continue;
    if (gapDue && item.role == ItemRole::Wall && item.ahead < kPassedWall && !PieceClose(item, view)) continue;
    bool acted = false;
    switch (item.role) {
      case ItemRole::Wall: acted = WallAim(item, view, aim); break;
      case ItemRole::GapPlank: acted = PlankAim(item, view, aim); break;
      case ItemRole::GapLever: acted = LeverAim(item, view, aim); break;
      case ItemRole::GapButtons: acted = ButtonsAim(item, view, aim); break;
      default: break;
    }
    if (acted) {
      aim.reactingTo = item.object->InstanceId();
      aim.role = item.role;
      if (aim.target.x != 0.0f) restSide_ = aim.target.x > 0.0f ? 1.0f : -1.0f;
      return aim;
    }
  }
  return aim;
}

bool HandPlan::WallAim(const SeenItem& item, const SceneView& view, Aim& aim) {
  InputController& hand = *view.Hand();
  const Vec2 at = HandAt(hand);
  float nearZ = 1e9f, farZ = -1e9f;
  int blocking = 0;
  std::vector<Vec2> lane;  // (x, z) in the hand's frame of each piece still in the lane
  for (ObstaclePiece* piece : item.object->GetComponentsInChildren<ObstaclePiece>()) {
    const Vec3 p = piece->Owner()->transform.Position();
    const float ahead = view.AheadOf(p);
    if (ahead < -0.5f || ahead > kHorizon) continue;
    if (std::fabs(view.OffPath(p)) > kLaneHalfWidth) continue;
    // Below the road it has fallen off the track.
    if (p.y < view.Path()->PointAtDistance(view.Runner()->distanceTravelled + ahead, EndOfPath::Stop).y - 0.6f) continue;
    const Vec3 local = view.ToHandFrame(p);
    nearZ = std::min(nearZ, local.z);
    farZ = std::max(farZ, local.z);
    ++blocking;
    lane.push_back(Vec2(local.x, local.z));
  }
  // A deep or scattered pile is swept front rows first: the pieces the runner meets soonest, within
  // one row of the nearest. A shallow wall is swept through its middle.
  const float rows = farZ - nearZ > kDeepPile ? kFrontRows : 1e9f;
  float frontZ = 0.0f, frontX = 0.0f;
  int front = 0;
  for (const Vec2 l : lane) {
    if (l.y > nearZ + rows) continue;
    frontZ += l.y;
    frontX += l.x;
    ++front;
  }
  if (front > 0) {
    frontZ /= static_cast<float>(front);
    frontX /= static_cast<float>(front);
  }
  if (blocking == 0) return false;

  Task& task = tasks_[item.object->InstanceId()];
  const float zMin = hand.zLimits.x, zMax = hand.zLimits.y;
  const HandReach reach = Reach(view);
  const bool inReach = nearZ <= zMax + reach.front - 0.3f;
  // Aim the hand's tallest box at the rows being swept.
  const float depth = frontZ - reach.finger + task.noise;
  const float z = std::clamp(depth, zMin, zMax);

  if (task.striking) {
    aim.target = Vec2(task.side * kStrokeHalfWidth, z);
    if (std::fabs(at.x - aim.target.x) >= kArrive) return true;
    task.striking = false;  // across: the next stroke is chosen from what is left
    task.noise = Noise();
  }
  // Each stroke pushes the pieces out on the side they lean to; straddling the lane, the other way
  // from the last stroke.
  const float lean = frontX;
  float push = lean > 0.4f ? 1.0f : (lean < -0.4f ? -1.0f : 0.0f);
  if (push == 0.0f) push = task.side != 0.0f ? -task.side : (at.x >= 0.0f ? -1.0f : 1.0f);
  const float startX = -push * kStrokeHalfWidth;
  if (std::fabs(at.x - startX) >= kArrive) {
    // Round to the start of the stroke without brushing the pieces: beyond them or short of them.
    auto clear = [&](float hz) { return hz + reach.front < nearZ - 0.4f || hz - reach.back > farZ + 0.4f; };
    float travel = at.y;
    if (inReach && !clear(at.y)) {
      const float beyond = farZ + reach.back + 0.6f, shortOf = nearZ - reach.front - 0.6f;
      const bool canBeyond = beyond <= zMax, canShort = shortOf >= zMin;
      if (canBeyond && (!canShort || std::fabs(beyond - at.y) < std::fabs(shortOf - at.y))) travel = beyond;
      else if (canShort) travel = shortOf;
      // Nowhere clear: stroke back from where the hand is.
      if (!canBeyond && !canShort) {
        task.side = at.x >= 0.0f ? -1.0f : 1.0f;
        task.striking = true;
        aim.target = Vec2(task.side * kStrokeHalfWidth, z);
        return true;
      }
      aim.target = Vec2(at.x, travel);  // first out of the pieces' way, then across
      return true;
    }
    aim.target = Vec2(startX, inReach ? travel : z);
    return true;
  }
  aim.target = Vec2(startX, z);
  if (inReach && std::fabs(at.y - z) < 0.8f) {
    task.side = push;
    task.striking = true;
  }
  return true;
}

bool HandPlan::VasesAim(const SeenItem& item, const SceneView& view, Aim& aim) {
  InputController& hand = *view.Hand();
  const Vec2 at = HandAt(hand);
  float bestZ = 1e9f;
  bool found = false;
  for (EndVase* vase : item.object->GetComponentsInChildren<EndVase>()) {
    if (vase->IsBroken()) continue;
    const Vec3 v = view.ToHandFrame(vase->Owner()->transform.Position());
    if (v.z < at.y - 1.0f || v.z > bestZ) continue;
    bestZ = v.z;
    aim.target = Vec2(v.x, at.y);
    found = true;
  }
  return found;
}

}  // namespace cw::autoplay
