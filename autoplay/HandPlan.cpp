#include "autoplay/HandPlan.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "autoplay/HandPlanShared.h"
#include "end/EndPlatform.h"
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
  restSide_ = 1.0f;
  wipeSide_ = 0.0f;
  wipeNoise_ = 0.0f;
  restingOn_ = 0;
  drawingBack_ = false;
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

  // After the finish line the vases are all there is, but for a loose wall piece close ahead in the
  // runner's lane (one knocked onto the platform, or struck there on the way to a vase): it still
  // kills him, so it is wiped away first, as before the line.
  if (hand.hitCheckers) {
    ReadLane(view);
    if (NearestThreat() < kPieceClose) {
      for (const SeenItem& item : view.Items()) {
        if (item.object->InstanceId() == threatItem_ && WallAim(item, view, aim)) return aim;
      }
    }
    for (const SeenItem& item : view.Items()) {
      if (item.role == ItemRole::End && VasesAim(item, view, aim)) return aim;
    }
    aim.target = Vec2(at.x, at.y);
    return aim;
  }

  // Things are met in the order the runner meets them: the nearest loose piece still in his lane, of
  // whichever wall, or a gap before it.
  ReadLane(view);
  const float threat = NearestThreat();
  auto act = [&](const SeenItem& item, bool acted) {
    if (!acted) return false;
    aim.reactingTo = item.object->InstanceId();
    aim.role = item.role;
    if (aim.target.x != 0.0f) restSide_ = aim.target.x > 0.0f ? 1.0f : -1.0f;
    return true;
  };
  for (const SeenItem& item : view.Items()) {
    if (!Known(item, view)) continue;
    // A gap that is due goes before pieces that are still a few steps away; the wipes come back to
    // them once the bridge is made (or when they come closer).
    // A gap button about to pass out of reach goes first whatever else is close: once the runner is past
    // it the gap cannot be bridged.
    const bool lastChance = item.role == ItemRole::GapButtons && NearestButtonAhead(item, view) < kButtonLastChance;
    if (!lastChance && item.ahead > threat && (item.ahead > kGapDue || threat < kPieceClose)) continue;
    switch (item.role) {
      case ItemRole::GapPlank: if (act(item, PlankAim(item, view, aim))) return aim; break;
      case ItemRole::GapLever: if (act(item, LeverAim(item, view, aim))) return aim; break;
      case ItemRole::GapButtons: if (act(item, ButtonsAim(item, view, aim))) return aim; break;
      default: break;
    }
  }
  if (threat < kHorizon) {
    for (const SeenItem& item : view.Items()) {
      // Named after the wall the nearest piece came from.
      if (item.object->InstanceId() == threatItem_ && act(item, WallAim(item, view, aim))) return aim;
    }
  }
  return aim;
}

float HandPlan::NearestButtonAhead(const SeenItem& item, const SceneView& view) const {
  const auto* gap = item.object->GetComponent<GapButtonsScript>();
  float nearest = item.ahead;
  if (!gap) return nearest;
  for (bool right : {true, false}) {
    SceneObject* b = right ? gap->buttonR.Get() : gap->buttonL.Get();
    if (b && !gap->IsPressed(right)) nearest = std::min(nearest, view.AheadOf(b->transform.Position()));
  }
  return nearest;
}

void HandPlan::ReadLane(const SceneView& view) {
  lane_.clear();
  ++reads_;
  // Places are distances along one path: when the runner is switched to another (the end platform's),
  // every place is read again on the new one.
  if (view.Path() != placesPath_) {
    places_.clear();
    placesPath_ = view.Path();
  }
  size_t visited = 0;
  for (const SeenItem& wall : view.Items()) {
    if (wall.role != ItemRole::Wall || !Known(wall, view)) continue;
    wall.object->GetComponentsInChildren<ObstaclePiece>(pieces_);
    for (ObstaclePiece* piece : pieces_) {
      if (piece->Owner()->tag != "Obstacle") continue;  // a club lying there does not hurt him
      const Transform& t = piece->Owner()->transform;
      const Vec3 p = t.Position();
      // A place read in the last call still holds while the piece's pose is the same.
      auto [known, added] = places_.try_emplace(piece->InstanceId());
      PathPlace& place = known->second;
      if (added || place.read + 1 != reads_ || place.version != t.Version()) {
        place.version = t.Version();
        place.along = view.Path()->ClosestDistance(p);
        Vec3 middle;
        place.off = view.OffPathAt(p, place.along, &middle);
        place.road = middle.y;
      }
      place.read = reads_;
      ++visited;
      const float ahead = view.AheadAt(place.along);
      if (ahead < -0.5f || ahead > kHorizon) continue;
      if (std::fabs(place.off) > kLaneHalfWidth) continue;
      // Below the road it has fallen off the track.
      if (p.y < place.road - 0.6f) continue;
      const Vec3 h = view.ToHandFrame(p);
      lane_.push_back({ahead, h.z, wall.object->InstanceId(), h.x});
    }
  }
  // Places of pieces gone from the lane's walls (knocked away, destroyed, a level before) are dropped
  // once they outnumber the rest.
  if (places_.size() > 2 * visited + 64) {
    for (auto it = places_.begin(); it != places_.end();) it = it->second.read == reads_ ? std::next(it) : places_.erase(it);
  }
}

float HandPlan::NearestThreat() {
  float nearest = 1e9f;
  threatItem_ = 0;
  for (const LanePiece& piece : lane_) {
    if (piece.ahead >= nearest) continue;
    nearest = piece.ahead;
    threatItem_ = piece.item;
  }
  return nearest;
}

bool HandPlan::WallAim(const SeenItem&, const SceneView& view, Aim& aim) {
  InputController& hand = *view.Hand();
  const Vec2 at = HandAt(hand);
  // Every wall's pieces count, not only this one's: what is left of the last wall and the front of the
  // next are met by the same wipes.
  float nearZ = 1e9f, farZ = -1e9f;
  for (const LanePiece& piece : lane_) {
    nearZ = std::min(nearZ, piece.z);
    farZ = std::max(farZ, piece.z);
  }
  if (nearZ > farZ) return false;

  const float zMin = hand.zLimits.x, zMax = hand.zLimits.y;
  const HandReach reach = Reach(view);
  // The hand wipes the whole width of the lane from side to side, like a windscreen wiper, with its
  // tallest box over the rows nearest the runner: every wipe carries what it meets out past the lane,
  // and the pile comes to it row by row as the runner walks on. Turning only at the ends of a wipe
  // never drags a piece back into the lane half way.
  // A piece stacked higher than the hand reaches (a pyramid's top) is left to come down as the rows
  // under it go. Wiping deep under it early struck the middle of the pile, whose pieces threw the top
  // layers high into the air, and they came down on the runner two seconds later.
  const float rows = std::min(farZ, nearZ + kFrontRows * 0.5f);
  const float depth = rows - reach.finger + wipeNoise_;
  const float z = std::clamp(depth, zMin, zMax);
  if (wipeSide_ == 0.0f) wipeSide_ = at.x >= 0.0f ? -1.0f : 1.0f;
  const bool inReach = nearZ <= zMax + reach.front - 0.3f;
  if (!inReach) {
    // Wait at the near end of the next wipe, as far forward as the hand goes.
    aim.target = Vec2(-wipeSide_ * kStrokeHalfWidth, zMax);
    return true;
  }
  // A piece just ahead of the runner and out to the side this wipe went is not swept back: struck on the
  // way in, it crosses his line within the same step, before it can be sent out on its own side. The
  // hand waits at the end of the wipe until the piece has passed or gone.
  bool holdEnd = false;
  for (const LanePiece& piece : lane_) {
    if (piece.ahead < kNoSweepBackAhead && piece.x * wipeSide_ > kNoSweepBackSide) holdEnd = true;
  }
  if (!holdEnd && (at.x - wipeSide_ * kStrokeHalfWidth) * wipeSide_ >= -kArrive) {
    wipeSide_ = -wipeSide_;  // at the end of a wipe: back the other way
    wipeNoise_ = Noise();
  }
  aim.target = Vec2(wipeSide_ * kStrokeHalfWidth, z);
  return true;
}

bool HandPlan::VasesAim(const SeenItem& item, const SceneView& view, Aim& aim) {
  InputController& hand = *view.Hand();
  const Vec2 at = HandAt(hand);
  float bestZ = 1e9f;
  bool found = false;
  const auto* platform = item.object->GetComponent<EndPlatform>();
  if (!platform) return false;
  for (const Ref<EndVase>& ref : platform->Vases()) {
    const EndVase* vase = ref.Get();
    if (!vase || vase->IsDestroying() || !vase->Owner()->ActiveInHierarchy() || vase->IsBroken()) continue;
    const Vec3 v = view.ToHandFrame(vase->Owner()->transform.Position());
    if (v.z < at.y - 1.0f || v.z > bestZ) continue;
    bestZ = v.z;
    aim.target = Vec2(v.x, at.y);
    found = true;
  }
  return found;
}

}  // namespace cw::autoplay
