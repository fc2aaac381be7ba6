#include "autoplay/HandPlan.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "autoplay/HandPlanShared.h"
#include "hand/GrabbableObject.h"
#include "obstacles/GapButtonsScript.h"
#include "obstacles/GapSlideLeverScript.h"
#include "obstacles/PlankObstacle.h"

// The gaps: a plank pushed in from its outer side, the lever pushed along its slot, both buttons struck.
// A plank and the lever are the same task: something that slides along one axis, pushed from one side.
// On a bend that axis lies at a slant to the hand's frame, so every measure is taken along it.
namespace cw::autoplay {

using namespace plan;

namespace {

// How far outside a slider's side the hand waits before it pushes.
constexpr float kWaitOutside = 0.9f;
// How far past a slider's end the hand keeps while it goes round it.
constexpr float kRoundClear = 0.5f;
// Targets keep this far inside the hand's sideways reach, so the finger never pulls against it.
constexpr float kReachMargin = 0.05f;
// How much of the hand's length must lie alongside a slider before it pushes.
constexpr float kPushOverlap = 2.0f;
// A hand this close to a button's middle for kStrikeWait seconds without pressing it draws back
// kDrawBack towards the lane.
constexpr float kOnButton = 1.0f;
constexpr float kStrikeWait = 0.15f;
constexpr float kDrawBack = 3.0f;
// A push ends this far past the end of the travel, so the slider gets there rather than near it.
constexpr float kLeverOvershoot = 0.4f;

// The hand's boxes seen from above, in its own frame (x, z).
struct HandShape {
  struct Box {
    Vec2 centre, half;
  };
  Box boxes[4];
  int count = 0;

  explicit HandShape(const InputController& hand) {
    for (const BoxCollider* box : hand.Owner()->GetComponents<BoxCollider>()) {
      if (count == 4) break;
      boxes[count++] = {Vec2(box->center.x, box->center.z), Vec2(0.5f * box->size.x, 0.5f * box->size.z)};
    }
    if (count == 0) boxes[count++] = {Vec2(0.0f), Vec2(1.0f)};
  }
  static float Support(const Box& b, Vec2 d) {
    return Dot(b.centre, d) + std::fabs(d.x) * b.half.x + std::fabs(d.y) * b.half.y;
  }
  // How far the hand reaches from its centre in the direction `d` (a unit vector).
  float Support(Vec2 d) const {
    float s = -1e9f;
    for (int i = 0; i < count; ++i) s = std::max(s, Support(boxes[i], d));
    return s;
  }
  // How far it reaches towards -`out` with only the boxes that lie alongside a thing spanning
  // [-halfLength, halfLength] on `along`, the hand's centre at `w` on it (all of them when none does).
  float SupportAlongside(Vec2 out, Vec2 along, float w, float halfLength) const {
    float s = -1e9f;
    for (int i = 0; i < count; ++i) {
      const float lo = w - Support(boxes[i], -along), hi = w + Support(boxes[i], along);
      if (std::min(hi, halfLength) - std::max(lo, -halfLength) > 0.3f) s = std::max(s, Support(boxes[i], -out));
    }
    return s > -1e8f ? s : Support(-out);
  }
};

// Something that slides along one axis when the hand pushes it from one side: a plank, the lever.
struct Slider {
  Vec2 middle;              // its centre in the hand's frame
  Vec2 out;                 // the side it is pushed from: a push moves it along -out
  float halfWidth = 0.0f;   // along `out`
  float halfLength = 0.0f;  // across `out`
  float travel = 0.0f;      // how much further it has to go along -out
  float pushSpeed = 14.0f;  // how fast the hand pushes it, scene units a second

  // Its long way, pointing away from the runner.
  Vec2 Along() const {
    const Vec2 a(-out.y, out.x);
    return a.y >= 0.0f ? a : -a;
  }
  Vec2 ZRange() const {
    const Vec2 a = Along();
    const float reach = halfLength * std::fabs(a.y) + halfWidth * std::fabs(out.y);
    return Vec2(middle.y - reach, middle.y + reach);
  }
};

// Whether the finger can steer the hand to p, and the nearest point it can (the reach widens ahead).
bool InHandReach(const InputController& hand, Vec2 p) {
  return p.y >= hand.zLimits.x - 1e-3f && p.y <= hand.zLimits.y + 1e-3f &&
         std::fabs(p.x) <= InputController::SideReachAt(p.y) - kReachMargin + 1e-3f;
}

Vec2 ClampToHand(const InputController& hand, Vec2 p) {
  const float z = std::clamp(p.y, hand.zLimits.x, hand.zLimits.y);
  const float x = InputController::SideReachAt(z) - kReachMargin;
  return Vec2(std::clamp(p.x, -x, x), z);
}

// Steers the hand to the outer side of `s` without brushing it the wrong way, then pushes it along
// -out until its travel is done. Every frame decides afresh from where things are, so a slider that
// turns with the track, or slips past the hand, is simply met again.
void SlideAim(const Slider& s, const InputController& hand, Aim& aim) {
  const HandShape shape(hand);
  const Vec2 at = HandAt(hand);
  const Vec2 along = s.Along();
  const float side = Dot(at - s.middle, s.out);
  const float lengthwise = Dot(at - s.middle, along);
  // The hand's centre this far out from its middle touches it: all the hand while going round it, the
  // part of the hand alongside it once there.
  const float contactAll = s.halfWidth + shape.Support(-s.out);
  const float contact = s.halfWidth + shape.SupportAlongside(s.out, along, lengthwise, s.halfLength);
  // The point `clearance` outside its side at hand depth z.
  auto outsideAt = [&](float z, float clearance) {
    const Vec2 base = s.middle + s.out * (contactAll + clearance);
    if (std::fabs(along.y) < 0.2f) return Vec2(base.x, z);
    return Vec2(base.x + along.x * (z - base.y) / along.y, z);
  };

  if (side < contact - 0.3f) {
    // Not outside it yet: cross its line where the hand clears one of its ends, short of it or beyond
    // it, at a depth where the point outside it is within the hand's reach.
    const Vec2 zr = s.ZRange();
    const float shortOf = zr.x - shape.Support(Vec2(0.0f, 1.0f)) - kRoundClear;
    const float beyond = zr.y + shape.Support(Vec2(0.0f, -1.0f)) + kRoundClear;
    const float zMin = hand.zLimits.x, zMax = hand.zLimits.y;
    auto reachable = [&](float z) { return InHandReach(hand, outsideAt(z, kWaitOutside)); };
    std::optional<float> shortZ, beyondZ;
    // Short of it, the deepest crossing gives the most time to push; past it, the nearest to its end.
    for (float z = std::min(zMax, shortOf); z >= zMin && !shortZ; z -= 0.25f) {
      if (reachable(z)) shortZ = z;
    }
    for (float z = std::max(zMin, beyond); z <= zMax && !beyondZ; z += 0.25f) {
      if (reachable(z)) beyondZ = z;
    }
    const bool handBeyond = at.y >= beyond - 0.1f;
    const float best = handBeyond && beyondZ ? *beyondZ
                       : shortZ              ? *shortZ
                       : beyondZ             ? *beyondZ
                                             : std::clamp(shortOf, zMin, zMax);
    // The slider comes on at the runner's pace, so a hand short of it is taken a little further back
    // than it needs to be, and counts as clear within that margin.
    const bool shortNow = at.y <= shortOf + kRoundClear * 0.9f;
    const bool beyondNow = at.y >= beyond - kRoundClear * 0.9f;
    const bool bestShort = best <= shortOf + 1e-3f;
    if ((shortNow && bestShort) || (beyondNow && !bestShort)) {
      aim.target = ClampToHand(hand, outsideAt(best, kWaitOutside));
    } else {
      aim.target = ClampToHand(hand, Vec2(at.x, bestShort ? best - kRoundClear : best + kRoundClear));
    }
    return;
  }

  // Outside it. Pushed anywhere along its length it moves as one, so the hand keeps level with the
  // nearest part of it that it covers by a good margin, and pushes only once it does.
  const float needed = std::min(kPushOverlap, 1.6f * s.halfLength);
  const float lo = -s.halfLength - shape.Support(along) + needed;
  const float hi = s.halfLength + shape.Support(-along) - needed;
  // Aim well inside that stretch, since the track carries the slider past a hand that follows a frame
  // late, and once pushing go on a little beyond it rather than let go and come back.
  const float margin = std::min(1.0f, 0.3f * (hi - lo));
  const float keep = std::clamp(lengthwise, lo + margin, hi - margin);
  const bool pushing = side < contactAll + 0.5f * kWaitOutside;
  const float slack = pushing ? 0.6f : 0.0f;
  if (lengthwise < lo - slack || lengthwise > hi + slack) {
    aim.target = ClampToHand(hand, s.middle + s.out * (contactAll + kWaitOutside) + along * keep);
    return;
  }
  // Push it along its slide to the end of its travel, keeping level with it as the track carries it.
  aim.target = ClampToHand(hand, s.middle + s.out * (contact - s.travel) + along * keep);
  aim.maxSpeedX = aim.maxSpeedZ = s.pushSpeed;
}

}  // namespace

bool HandPlan::PlankAim(const SeenItem& item, const SceneView& view, Aim& aim) {
  auto* gap = item.object->GetComponent<PlankObstacle>();
  SceneObject* plank = gap ? gap->plank.Get() : nullptr;
  if (!plank || item.ahead < -3.0f) return false;
  const float offset = plank->transform.LocalPosition().x;  // its distance from the middle, along its slide
  // In place it settles and holds: nothing more to do.
  if (gap->scoreGiven && std::fabs(offset) <= PlankObstacle::kInPlaceHalfWidth) return false;
  InputController& hand = *view.Hand();
  const Vec2 right = Unit(Flat(view.DirectionToHandFrame(item.object->transform.Right())));
  Slider s;
  s.middle = Flat(view.ToHandFrame(plank->transform.Position()));
  s.out = right * (offset >= 0.0f ? 1.0f : -1.0f);
  s.halfWidth = HalfWidthX(*plank);
  s.halfLength = HalfLengthZ(*plank);
  s.travel = std::fabs(offset);
  // It settles the moment it is in place, so it can be pushed at full speed.
  s.pushSpeed = 40.0f;
  SlideAim(s, hand, aim);
  return true;
}

bool HandPlan::LeverAim(const SeenItem& item, const SceneView& view, Aim& aim) {
  auto* gap = item.object->GetComponent<GapSlideLeverScript>();
  SceneObject* lever = gap ? gap->lever.Get() : nullptr;
  if (!lever || gap->bridgeActivated || item.ahead < -3.0f) return false;
  InputController& hand = *view.Hand();
  Slider s;
  s.middle = Flat(view.ToHandFrame(lever->transform.Position()));
  s.out = Unit(Flat(view.DirectionToHandFrame(item.object->transform.Right())));  // pushed towards its owner's left
  s.halfWidth = HalfWidthX(*lever);
  s.halfLength = HalfLengthZ(*lever);
  s.travel = std::max(0.0f, lever->transform.LocalPosition().x - GapSlideLeverScript::kThrowLocalX) + kLeverOvershoot;
  s.pushSpeed = 30.0f;
  SlideAim(s, hand, aim);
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
  // A hand already on the button when it let go of a club never struck it: on it a moment with nothing
  // pressed, it draws back towards the lane and strikes again.
  const Vec2 at = HandAt(hand);
  const float off = std::sqrt(Dot(at - b, at - b));
  const int32_t id = best->InstanceId();
  if (!aim.letGo && off < kOnButton && restingOn_ != id) {
    restingOn_ = id;
    restingSince_ = view.Now();
  } else if (off >= kOnButton && !drawingBack_) {
    restingOn_ = 0;
  }
  if (restingOn_ == id && view.Now() - restingSince_ > kStrikeWait) drawingBack_ = true;
  if (drawingBack_) {
    if (off > kDrawBack) {
      drawingBack_ = false;
      restingOn_ = 0;
    } else {
      aim.target = ClampToHand(hand, Vec2(b.x - (b.x >= 0.0f ? 1.0f : -1.0f) * (kDrawBack + 0.5f), aim.target.y));
    }
  }
  return true;
}

}  // namespace cw::autoplay
