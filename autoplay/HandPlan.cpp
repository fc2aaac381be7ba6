#include "autoplay/HandPlan.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

namespace {

// How wide the runner's lane is: a piece this close to the path's middle would meet him.
constexpr float kLaneHalfWidth = 2.6f;
// How far out a wall stroke goes on each side of the runner.
constexpr float kStrokeHalfWidth = 7.5f;
// How far ahead along the path a loose piece is still the runner's concern.
constexpr float kHorizon = 40.0f;
constexpr float kArrive = 0.5f;
// How far ahead a gap needs the hand, and how far past a wall the runner is once it is behind him.
constexpr float kGapDue = 24.0f;
constexpr float kPassedWall = 1.0f;
// A piece this close ahead in the lane is met before any gap is.
constexpr float kPieceClose = 10.0f;
// How deep behind the nearest piece in the lane a stroke still aims: about one row of a wall.
constexpr float kFrontRows = 2.0f;
// Deeper than this from its nearest to its farthest piece in the lane, a pile is swept a row at a time.
constexpr float kDeepPile = 4.5f;

Vec2 Flat(Vec3 v) { return Vec2(v.x, v.z); }
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

Vec2 Unit(Vec2 v) {
  const float n = std::sqrt(Dot(v, v));
  return n > 1e-6f ? v / n : Vec2(1.0f, 0.0f);
}

// Half the width of a box collider on `o` along its own x, in world units (0 when it has none).
float HalfWidthX(const SceneObject& o) {
  const BoxCollider* box = o.GetComponent<BoxCollider>();
  return box ? 0.5f * box->size.x * std::fabs(o.transform.LossyScale().x) : 0.0f;
}

// The hand's sideways half width: its widest box.
float HandHalfWidth(const InputController& hand) {
  float w = 0.0f;
  for (const BoxCollider* box : hand.Owner()->GetComponents<BoxCollider>()) w = std::max(w, 0.5f * box->size.x);
  return w > 0.0f ? w : 1.0f;
}

// Half the length of the box collider on `o` along its own z, in world units (0 when it has none).
float HalfLengthZ(const SceneObject& o) {
  const BoxCollider* box = o.GetComponent<BoxCollider>();
  return box ? 0.5f * box->size.z * std::fabs(o.transform.LossyScale().z) : 0.0f;
}

// A plank in the hand's frame: its middle, the way out from the track's middle, the way along it.
struct PlankLine {
  Vec2 middle, out, along;
  float halfLength = 0.0f;
  // The hand-frame x of the point `clearance` outside the plank's long side at hand depth z.
  float XAt(float z, float clearance) const {
    const Vec2 base = middle + out * clearance;
    if (std::fabs(along.y) < 0.2f) return base.x;
    return base.x + along.x * (z - base.y) / along.y;
  }
  // How near the hand its near end reaches.
  float NearZ() const { return middle.y - halfLength * std::fabs(along.y) - 1.3f * std::fabs(out.y); }
};

Vec2 HandAt(const InputController& hand) {
  const Vec3 p = hand.transform().LocalPosition();
  return Vec2(p.x, p.z);
}

}  // namespace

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

bool HandPlan::PlankAim(const SeenItem& item, const SceneView& view, Aim& aim) {
  auto* gap = item.object->GetComponent<PlankObstacle>();
  SceneObject* plank = gap ? gap->plank.Get() : nullptr;
  if (!plank || item.ahead < -3.0f) return false;
  InputController& hand = *view.Hand();
  const Vec2 at = HandAt(hand);
  const Vec2 centre = Flat(view.ToHandFrame(item.object->transform.Position()));
  const Vec2 right = Unit(Flat(view.DirectionToHandFrame(item.object->transform.Right())));
  const Vec2 p = Flat(view.ToHandFrame(plank->transform.Position()));
  const float offset = Dot(p - centre, right);  // the plank's distance from the middle, along its slide
  Task& task = tasks_[item.object->InstanceId()];
  const float side = offset >= 0.0f ? 1.0f : -1.0f;
  const float contact = HalfWidthX(*plank) + HandHalfWidth(hand);
  const float handSide = Dot(at - p, right) * side;  // how far outside the plank's length the hand is
  const float zMin = hand.zLimits.x, zMax = hand.zLimits.y;
  const HandReach reach = Reach(view);
  // The plank is long and, on a bend, lies at a slant to the hand's frame: the hand can push it
  // anywhere along its length, so it need not wait for the plank's middle to come level with it.
  const PlankLine line{p, right * side, Unit(Vec2(-right.y, right.x)), HalfLengthZ(*plank)};
  const float along = Dot(at - p, line.along);
  const float outX = std::clamp(line.XAt(at.y, contact + 0.9f), hand.xLimits.x + 0.05f, hand.xLimits.y - 0.05f);

  if (gap->plankCorrectFlag && std::fabs(offset) < PlankObstacle::kInPlaceHalfWidth * 0.8f) {
    if (!task.outside) return false;
    // In place: step back outwards so the hand leaves it where it lies.
    if (handSide > contact + 1.5f) {
      task.outside = false;
      return false;
    }
    aim.target = at + line.out * 2.0f;
    return true;
  }
  if (!task.outside) {
    // Round the plank's outer end, short of its near end so it is not knocked inwards early; a hand
    // already outside it goes straight out.
    const bool beyondIt = handSide > contact - 0.2f;
    const float shortOf = line.NearZ() - reach.front - 0.5f;
    const float z = beyondIt ? std::min(zMax, at.y) : std::clamp(std::min(at.y, shortOf), zMin, zMax);
    aim.target = Vec2(beyondIt ? outX : std::clamp(line.XAt(z, contact + 0.9f), hand.xLimits.x, hand.xLimits.y), z);
    if (beyondIt && handSide > contact - 0.2f && std::fabs(at.x - outX) < 0.6f) task.outside = true;
    if (beyondIt && handSide > contact + 0.3f) task.outside = true;
    return true;
  }
  if (handSide < contact - 1.0f) {
    // The plank went past the hand: round it again.
    task.outside = false;
    aim.target = at;
    return true;
  }
  const bool alongside = along + reach.front > -line.halfLength + 1.0f && along - reach.back < line.halfLength - 1.0f;
  const float level = std::min(zMax, p.y);
  if (!alongside) {
    // Outside it: come level with the nearest part of it.
    aim.target = Vec2(std::clamp(line.XAt(level, contact + 0.9f), hand.xLimits.x, hand.xLimits.y), level);
    return true;
  }
  // Push it in along its slide: quickly up to the plank, then slowly while it is pushed, so it does not
  // slide past the middle.
  const Vec2 push = at - line.out * (handSide - contact + std::fabs(offset));
  aim.target = Vec2(push.x, std::clamp(push.y, zMin, zMax));
  aim.maxSpeedX = handSide > contact + 0.4f ? 30.0f : (std::fabs(offset) > 3.0f ? 14.0f : 4.0f);
  return true;
}

bool HandPlan::LeverAim(const SeenItem& item, const SceneView& view, Aim& aim) {
  auto* gap = item.object->GetComponent<GapSlideLeverScript>();
  SceneObject* lever = gap ? gap->lever.Get() : nullptr;
  if (!lever || gap->bridgeActivated || item.ahead < -3.0f) return false;
  InputController& hand = *view.Hand();
  const Vec2 at = HandAt(hand);
  const Vec2 centre = Flat(view.ToHandFrame(item.object->transform.Position()));
  const Vec2 right = Unit(Flat(view.DirectionToHandFrame(item.object->transform.Right())));
  const Vec2 p = Flat(view.ToHandFrame(lever->transform.Position()));
  const float contact = HalfWidthX(*lever) + HandHalfWidth(hand);
  const float handSide = Dot(at - p, right);  // the lever is pushed towards its owner's left
  const float zMax = hand.zLimits.y;
  Task& task = tasks_[item.object->InstanceId()];
  const Vec2 beside = p + right * (contact + 1.0f);
  if (!task.outside) {
    // Get to its right first, moving sideways short of it, then come level with it.
    const bool across = handSide > contact + 0.5f && std::fabs(at.x - beside.x) < 0.6f;
    aim.target = Vec2(beside.x, across ? std::min(zMax, p.y) : std::min({zMax, at.y, p.y - 4.0f}));
    if (across && std::fabs(at.y - p.y) < 0.8f) task.outside = true;
    return true;
  }
  if (handSide < contact - 1.0f) {
    task.outside = false;
    aim.target = at;
    return true;
  }
  const Vec2 end = centre - right * 6.0f;
  aim.target = Vec2(end.x, std::min(zMax, p.y));
  aim.maxSpeedX = 18.0f;
  return true;
}

bool HandPlan::ButtonsAim(const SeenItem& item, const SceneView& view, Aim& aim) {
  auto* gap = item.object->GetComponent<GapButtonsScript>();
  if (!gap || item.ahead < -3.0f) return false;
  SceneObject* best = nullptr;
  float bestZ = 1e9f;
  for (bool right : {true, false}) {
    SceneObject* b = right ? gap->buttonR.Get() : gap->buttonL.Get();
    if (!b || gap->IsPressed(right)) continue;
    const float z = view.ToHandFrame(b->transform.Position()).z;
    if (z < bestZ) {
      bestZ = z;
      best = b;
    }
  }
  if (!best) return false;
  InputController& hand = *view.Hand();
  const Vec2 b = Flat(view.ToHandFrame(best->transform.Position()));
  aim.target = Vec2(b.x, std::min(hand.zLimits.y, b.y));
  // A club in the hand touches nothing for it: the buttons need the bare hand.
  aim.letGo = static_cast<bool>(hand.grabbedObject);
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
