#include "autoplay/HandPlan.h"

#include <algorithm>
#include <cmath>

#include "autoplay/HandPlanShared.h"
#include "hand/GrabbableObject.h"
#include "obstacles/GapButtonsScript.h"
#include "obstacles/GapSlideLeverScript.h"
#include "obstacles/PlankObstacle.h"

// The gaps: a plank pushed in from its outer side, the lever pushed along its slot, both buttons struck.
namespace cw::autoplay {

using namespace plan;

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

}  // namespace cw::autoplay
