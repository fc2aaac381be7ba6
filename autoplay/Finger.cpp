/*
 * Moves the finger within its per-frame reach and turns the result into at most one touch event. A
 * lifted finger travels silently; a touch begins only where it has arrived.
 */
#include "autoplay/Finger.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Input.h"

namespace cw::autoplay {

namespace {
constexpr int kFingerId = 0;
constexpr float kArrived = 0.5f;  // pixels
}  // namespace

void Finger::Step(Vec2 target, bool down, float dt, int widthPx, int heightPx) {
  lastTravel_ = 0.0f;
  if (!down) {
    if (down_) {
      Input::InjectTouch(kFingerId, TouchPhase::Ended, position_.x, position_.y);
      down_ = false;
      return;  // a lift is this frame's one event
    }
  }
  // The last valid pixel is one less than the size, and a size of 0 clamps to 0.
  const Vec2 clamped(std::clamp(target.x, 0.0f, static_cast<float>(std::max(widthPx - 1, 0))),
                     std::clamp(target.y, 0.0f, static_cast<float>(std::max(heightPx - 1, 0))));
  const Vec2 to = clamped - position_;
  const float distance = std::sqrt(to.x * to.x + to.y * to.y);
  const float reach = limits_.MaxTravel(dt, widthPx);
  // With 100 pixels to go and a reach of 40 it covers 40% of the way. A distance of 0 takes the
  // first branch, so nothing is divided by zero.
  const Vec2 next = distance <= reach ? clamped : position_ + to * (reach / distance);
  const float travelled = std::min(distance, reach);
  if (down_) {
    if (travelled > 0.0f) {
      position_ = next;
      lastTravel_ = travelled;
      Input::InjectTouch(kFingerId, TouchPhase::Moved, position_.x, position_.y);
    }
    return;
  }
  position_ = next;
  lastTravel_ = travelled;
  if (down && distance - travelled <= kArrived) {
    Input::InjectTouch(kFingerId, TouchPhase::Began, position_.x, position_.y);
    down_ = true;
  }
}

}  // namespace cw::autoplay
