/*
 * Maps linear progress t to eased progress by evaluating one closed-form curve per enumerator.
 * Evaluate settles both ends first, then dispatches; the three bounce cases share OutBounceAt,
 * mirrored or halved as needed. Nothing is stored between calls.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace cw {

namespace {
constexpr float kPi = 3.14159265358979323846f;

// Four parabolas that meet at 1: n equals d squared, so at t = 1/d the first gives 1, and at 2/d
// the second gives 0.25 + 0.75 = 1. Changing one constant alone breaks the joins.
float OutBounceAt(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
}  // namespace

float Evaluate(Ease ease, float t) {
  // Pins the ends exactly; InExpo would otherwise start at 2^-10, about 0.001.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine: return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1.0f - std::pow(1.0f - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
    case Ease::InExpo: return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    case Ease::OutBounce: return OutBounceAt(t);
    case Ease::InBounce: return 1.0f - OutBounceAt(1.0f - t);
    case Ease::InOutBounce:
      // Each half runs at double speed and half height, meeting at 0.5.
      return t < 0.5f ? (1.0f - OutBounceAt(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounceAt(2.0f * t - 1.0f)) / 2.0f;
    case Ease::InBack: {
      const float c1 = 1.70158f, c3 = c1 + 1.0f;
      // Dips below zero early on: t = 0.5 gives about -0.088, so callers must accept values
      // outside 0 to 1.
      return c3 * t * t * t - c1 * t * t;
    }
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1.0f;
      return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
    }
  }
  // A value matching no enumerator eases linearly.
  return t;
}

}  // namespace cw
