#include "engine/physics/colliders/HullShape.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cw {

static_assert(sizeof(btScalar) == sizeof(float), "the rows hold single-precision points");

HullShape::HullShape() { m_shapeType = CUSTOM_POLYHEDRAL_SHAPE_TYPE; }

bool HullShape::Is(const btCollisionShape* shape) {
  return shape && shape->getShapeType() == CUSTOM_POLYHEDRAL_SHAPE_TYPE && dynamic_cast<const HullShape*>(shape);
}

void HullShape::TakePoints() {
  const int n = getNumPoints();
  points_ = n;
  lanes_ = (n + 3) / 4 * 4;
  rows_.assign(3 * static_cast<size_t>(lanes_), 0.0f);
  for (int i = 0; i < lanes_; ++i) {
    const btVector3& p = m_unscaledPoints[i < n ? i : 0];
    float* quad = &rows_[3 * (i & ~3)];
    quad[i & 3] = p.x();
    quad[4 + (i & 3)] = p.y();
    quad[8 + (i & 3)] = p.z();
  }
}

btVector3 HullShape::localGetSupportingVertexWithoutMargin(const btVector3& dir) const {
  if (points_ != getNumPoints()) return btConvexHullShape::localGetSupportingVertexWithoutMargin(dir);
  if (points_ == 0) return btVector3(0, 0, 0);
  // Scaled direction against unscaled points, as Bullet does (not the same numbers as scaled points).
  const btVector3 scaled = dir * m_localScaling;
  const int i = Farthest(scaled);
  const float* quad = &rows_[3 * (i & ~3)];
  return btVector3(quad[i & 3], quad[4 + (i & 3)], quad[8 + (i & 3)]) * m_localScaling;
}

int HullShape::Farthest(const btVector3& dir) const {
  const float* rows = rows_.data();
  constexpr float kNone = -std::numeric_limits<float>::infinity();
#if defined(__SSE2__)
  // Each product is (x * dx + y * dy) + z * dz in single precision, as btVector3::dot sums it.
  const __m128 dx = _mm_set1_ps(dir.x()), dy = _mm_set1_ps(dir.y()), dz = _mm_set1_ps(dir.z());
  auto dots = [&](int i) {
    const float* quad = rows + 3 * i;
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(quad), dx), _mm_mul_ps(_mm_loadu_ps(quad + 4), dy)),
                      _mm_mul_ps(_mm_loadu_ps(quad + 8), dz));
  };
  // max(d, best) keeps `best` where d is not a number: such a product never wins, as with '>'. Two
  // running maxima halve the chain of dependent steps; the largest is the same either way.
  __m128 best = _mm_set1_ps(kNone), best2 = best;
  int i = 0;
  for (; i + 8 <= lanes_; i += 8) {
    best = _mm_max_ps(dots(i), best);
    best2 = _mm_max_ps(dots(i + 4), best2);
  }
  if (i < lanes_) best = _mm_max_ps(dots(i), best);
  best = _mm_max_ps(best, best2);
  best = _mm_max_ps(best, _mm_shuffle_ps(best, best, _MM_SHUFFLE(2, 3, 0, 1)));
  best = _mm_max_ps(best, _mm_shuffle_ps(best, best, _MM_SHUFFLE(1, 0, 3, 2)));
  if (!(_mm_cvtss_f32(best) > kNone)) return 0;
  // The first point whose product equals the largest is the one a strict '>' scan keeps.
  for (i = 0; i < lanes_; i += 4) {
    if (const int hit = _mm_movemask_ps(_mm_cmpeq_ps(dots(i), best))) return i + __builtin_ctz(static_cast<unsigned>(hit));
  }
  return 0;
#else
  float best = kNone;
  int at = 0;
  for (int i = 0; i < points_; ++i) {
    const float* quad = rows + 3 * (i & ~3);
    const float d = quad[i & 3] * dir.x() + quad[4 + (i & 3)] * dir.y() + quad[8 + (i & 3)] * dir.z();
    if (d > best) best = d, at = i;
  }
  return at;
#endif
}

}  // namespace cw
