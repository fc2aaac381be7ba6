// Conversions between our math types and Bullet's. Both use the same quaternion algebra, so rotations
// carry over unchanged; our left-handed reading of the axes does not matter to Bullet.
#pragma once

#include <LinearMath/btTransform.h>

#include "engine/core/Math.h"

namespace cw {

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace cw
