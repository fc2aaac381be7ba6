#pragma once
// The six planes of a view-projection (GL clip space, -w..w on every axis) for culling boxes.
#include <array>

#include "engine/core/Math.h"
#include "engine/mesh/Bounds.h"

namespace cw {

class Frustum {
public:
    explicit Frustum(const Mat4& viewProjection);
    // False only when the box lies wholly outside one plane (may keep a few boxes just outside a corner).
    bool Intersects(const Bounds& box) const;
    bool Contains(Vec3 point) const;

private:
    std::array<Vec4, 6> planes_;  // xyz normal pointing inside, w offset
};

// The box that holds every shadow `caster` can throw along the light's direction onto anything at or
// above `floorY`: its bounds swept along the light until their top has passed below the floor. A light
// that barely falls (or rises) throws shadows without end: the sweep then reaches as far as floats go.
Bounds ShadowReach(const Bounds& caster, Vec3 lightDirection, float floorY);

// Distance from `point` to the nearest point of `box` (0 inside it).
float DistanceToBounds(const Bounds& box, Vec3 point);

}  // namespace cw
