// The autoplay's one finger. It lives in window pixels (origin bottom left), is always somewhere (on the
// glass or just above it) and never travels further in a frame than the limits allow, in the air as on
// the glass. It acts only through the touch queue the window feeds (Input::InjectTouch), one event a
// frame at most: down where it is, a move, or up.
#pragma once

#include "autoplay/HumanLimits.h"
#include "engine/core/Math.h"

namespace cw::autoplay {

class Finger {
 public:
  explicit Finger(const HumanLimits& limits) : limits_(limits) {}

  // One frame: travel towards `target` (at most the limit for `dt`), then go down there when `down` is
  // asked and the finger has arrived, or lift when it is not asked. A finger that is down only moves.
  void Step(Vec2 target, bool down, float dt, int widthPx, int heightPx);

  bool IsDown() const { return down_; }
  Vec2 Position() const { return position_; }
  // Pixels travelled in the last Step.
  float LastTravel() const { return lastTravel_; }
  // The finger starts resting over this point (before its first touch).
  void Place(Vec2 p) { position_ = p; }

 private:
  const HumanLimits& limits_;
  Vec2 position_{0.0f};
  bool down_ = false;
  float lastTravel_ = 0.0f;
};

}  // namespace cw::autoplay
