// Math types and helpers shared by the engine and the game.
// Space: x right, y up, z forward. Euler angles are degrees (x, y, z) applied as roll about z, then
// pitch about x, then yaw about y (q = qy * qx * qz); read back, each angle lies in [0, 360).
#pragma once

#include <cstdint>

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cw {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline const Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// A colour as four floats 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Color&) const = default;
};

// A colour as four 8-bit channels.
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color32&) const = default;
};

Color ToColor(Color32 c);
Color32 ToColor32(Color c);
Color LerpColor(Color a, Color b, float t);

Quat EulerToQuat(Vec3 degrees);
Vec3 QuatToEuler(Quat q);  // each angle in [0, 360)
// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);
Quat Slerp(Quat a, Quat b, float t);  // t clamped to [0, 1], shortest way

float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped to [0, 1]
float LerpUnclamped(float a, float b, float t);
Vec3 Lerp(Vec3 a, Vec3 b, float t);  // t clamped to [0, 1]
float Repeat(float t, float length);
float PingPong(float t, float length);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
// Nearest integer; a value exactly halfway goes to the even neighbour (2.5 -> 2, 7.5 -> 8).
int RoundHalfEven(float v);
int RoundHalfEven(double v);

// Standard RGB <-> HSV; h, s, v all in [0, 1].
Vec3 RgbToHsv(Color c);
Color HsvToRgb(float h, float s, float v, float alpha = 1.0f);

Vec3 SafeNormalize(Vec3 v, Vec3 fallback = Vec3(0.0f));

}  // namespace cw
