/*
 * Converts colours and rotations between their forms and does the scalar and vector arithmetic
 * around them. The functions keep no state, so they can be called in any order. Angles read from a
 * rotation pass through Wrap360, and most interpolation clamps its fraction with Clamp01.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace cw {

namespace {
constexpr float kDeg = 180.0f / 3.14159265358979323846f;
constexpr float kRad = 3.14159265358979323846f / 180.0f;

float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  // fmod keeps the sign of its input, so -90 is still -90 here and becomes 270.
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  // Tiny negative values round to 360 after the add; fold them back.
  if (r >= 359.99995f) r = 0.0f;
  return r;
}
}  // namespace

Color ToColor(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

Color32 ToColor32(Color c) {
  // The clamp keeps out-of-range values from wrapping in uint8_t; 0.5 gives 127.5, which rounds to
  // 128.
  auto ch = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

Color LerpColor(Color a, Color b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Quat EulerToQuat(Vec3 d) {
  Quat qx = glm::angleAxis(d.x * kRad, kRight);
  Quat qy = glm::angleAxis(d.y * kRad, kUp);
  Quat qz = glm::angleAxis(d.z * kRad, kForward);
  // QuatToEuler takes apart exactly this product, so the order can only change in both places
  // together.
  return glm::normalize(qy * qx * qz);
}

Vec3 QuatToEuler(Quat q) {
  // R = Ry * Rx * Rz. Its third column is (sy cx, -sx, cy cx); the second row holds (sz cx, cz cx, -sx).
  Mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm indexes by column first, so this is the -sx entry. Rounding can push it just past 1, where
  // asin would return NaN.
  float sx = Clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: yaw and roll share one axis; put it all in yaw.
    z = 0.0f;
    // With roll at zero the first column is (cy, 0, -sy), which still yields yaw when cx is near
    // zero and the terms used above vanish.
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {Wrap360(x * kDeg), Wrap360(y * kDeg), Wrap360(z * kDeg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = SafeNormalize(forward, kForward);
  Vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-12f) {
    // up parallel to forward: pick any perpendicular right.
    r = glm::cross(std::fabs(f.y) < 0.9f ? kUp : kRight, f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  // The columns are right, up and forward; taking up as f x r keeps the determinant at +1, which
  // quat_cast needs to give a true rotation.
  Mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  // q and -q are the same rotation, so flipping one picks the shorter arc.
  if (glm::dot(a, b) < 0.0f) b = -b;
  return glm::normalize(glm::slerp(a, b, t));
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }

float Repeat(float t, float length) {
  if (length <= 0.0f) return 0.0f;
  // floor rounds down for negatives too, so Repeat(-1, 3) is 2. The clamp holds rounding error
  // inside the range.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  // A triangle wave: with length 3, an input of 4 gives 3 - |4 - 3| = 2, already on the way back.
  return length - std::fabs(t - length);
}

float MoveTowards(float current, float target, float maxDelta) {
  // The last step returns the target itself, so there is no overshoot and a caller can test for
  // equality.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  // The zero test matters when maxDelta is negative: equal points would otherwise reach the
  // division.
  if (len <= maxDelta || len == 0.0f) return target;
  return current + d / len * maxDelta;
}

// nearbyint follows the current rounding mode; ties go to even under the default one.
int RoundHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

Vec3 RgbToHsv(Color c) {
  float mx = std::max({c.r, c.g, c.b});
  float mn = std::min({c.r, c.g, c.b});
  float d = mx - mn;
  float h = 0.0f;
  // A grey has no spread between channels; its hue stays 0 and the division is avoided.
  if (d > 0.0f) {
    if (mx == c.r) {
      h = std::fmod((c.g - c.b) / d, 6.0f);
    } else if (mx == c.g) {
      h = (c.b - c.r) / d + 2.0f;
    } else {
      h = (c.r - c.g) / d + 4.0f;
    }
    h /= 6.0f;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6, about -0.083, which
    // becomes 0.917.
    if (h < 0.0f) h += 1.0f;
  }
  float s = mx > 0.0f ? d / mx : 0.0f;
  return {h, s, mx};
}

Color HsvToRgb(float h, float s, float v, float alpha) {
  h = h - std::floor(h);  // a hue of 1 (or just above) is the same as 0
  float hh = h * 6.0f;
  // A tiny negative hue can round to exactly 1 above, making hh 6; the modulo brings it back to
  // sector 0.
  int i = static_cast<int>(hh) % 6;
  float f = hh - std::floor(hh);
  float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
  switch (i) {
    case 0: return {v, t, p, alpha};
    case 1: return {q, v, p, alpha};
    case 2: return {p, v, t, alpha};
    case 3: return {p, q, v, alpha};
    case 4: return {t, p, v, alpha};
    default: return {v, p, q, alpha};
  }
}

Vec3 SafeNormalize(Vec3 v, Vec3 fallback) {
  float l2 = glm::dot(v, v);
  // This is the squared length, so vectors shorter than 1e-10 take the fallback.
  if (l2 < 1e-20f) return fallback;
  return v / std::sqrt(l2);
}

}  // namespace cw
