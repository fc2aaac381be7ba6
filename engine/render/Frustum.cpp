/*
 * Extracts clip planes from a view-projection matrix and tests boxes and points against them by
 * signed distance. The free functions complement this: ShadowReach enlarges a caster's box to
 * cover its shadow, so the result can be tested in place of the caster's own bounds.
 */
#include "engine/render/Frustum.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace cw {

Frustum::Frustum(const Mat4& m) {
    // Rows of the matrix (glm is column-major: m[col][row]).
    auto row = [&m](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is inside when -w <= x <= w, so r3 + r0 and r3 - r0 are both non-negative there; y
    // and z follow alike.
    planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vec4& p : planes_) {
        const float len = glm::length(Vec3(p));
        if (len > 0.0f) p /= len;
    }
}

bool Frustum::Intersects(const Bounds& box) const {
    for (const Vec4& p : planes_) {
        const Vec3 n(p);
        // The box's half-size along the plane normal: adding it tests the corner farthest inside.
        const float r = glm::dot(box.extents, glm::abs(n));
        if (glm::dot(n, box.center) + p.w + r < 0.0f) return false;
    }
    return true;
}

bool Frustum::Contains(Vec3 point) const {
    for (const Vec4& p : planes_) {
        if (glm::dot(Vec3(p), point) + p.w < 0.0f) return false;
    }
    return true;
}

Bounds ShadowReach(const Bounds& caster, Vec3 lightDirection, float floorY) {
    const Vec3 dir = SafeNormalize(lightDirection, Vec3(0.0f, -1.0f, 0.0f));
    constexpr float kEndless = 1e6f;  // farther than any view reaches
    const float drop = caster.Max().y - floorY;
    // A top 3 above the floor with dir.y -0.5 needs a sweep of 3 / 0.5 = 6.
    const float length = dir.y < -0.02f ? std::max(drop, 0.0f) / -dir.y : kEndless;
    const Vec3 shift = dir * length;
    return Bounds::FromMinMax(glm::min(caster.Min(), caster.Min() + shift), glm::max(caster.Max(), caster.Max() + shift));
}

float DistanceToBounds(const Bounds& box, Vec3 point) {
    const Vec3 d = glm::max(glm::abs(point - box.center) - box.extents, Vec3(0.0f));
    return glm::length(d);
}

}  // namespace cw
