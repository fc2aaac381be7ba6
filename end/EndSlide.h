// The numbers of the end sequence (hand/InputControllerEnd.cpp): how far and how long the runner slides
// down the end platform for a side bar fill, its waits, and the three final gestures.
#pragma once

#include "engine/core/Math.h"

namespace EndSlide {

inline constexpr float kSlowTimeScale = 0.5f;
inline constexpr float kCameraTime = 5.0f;
inline constexpr float kClenchTime = 0.75f;
inline constexpr cw::Vec3 kClenchPosition{0.0f, 6.0f, 6.0f};
inline constexpr float kClenchWait = 0.635f;  // game time, at half speed
inline constexpr float kLaunchWait = 0.23f;
inline constexpr float kSettleWait = 0.25f;
inline constexpr float kDanceWait = 1.0f;
inline constexpr cw::Vec3 kCharacterLanding{0.0f, 0.1f, 0.0f};

// Where the slide ends in the end platform's local z: 370.2222 with an empty bar, 634.6666 with a full one.
inline float EndZ(float fill) {
  float f = fill < 0.0f ? 0.0f : (fill > 1.0f ? 1.0f : fill);
  return 105.7778f + (2.0f * f + 2.0f) * 132.2222f;
}
// The slide lasts 0.0075 s per unit of its end z (2.78 s to 4.76 s).
inline float SlideTime(float endZ) { return endZ * 0.0075f; }

struct Gesture {
  const char* state;
  cw::Vec3 rotation;
};
// r drawn from {0, 1, 2}: 0 thumb up, 1 peace, 2 rock on.
inline const Gesture& GestureFor(int r) {
  static const Gesture kGestures[3] = {
      {"ThumbUp", {-90.0f, -85.0f, 0.0f}},
      {"Peace", {180.0f, -15.0f, -85.0f}},
      {"RockOn", {180.0f, -15.0f, -85.0f}},
  };
  return kGestures[(r % 3 + 3) % 3];
}

}  // namespace EndSlide
