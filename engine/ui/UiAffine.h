#pragma once
// A 2D affine map (linear part plus offset) from an element's local rectangle space to window pixels.
#include "engine/core/Math.h"

namespace cw {

struct UiAffine {
    Vec2 col0{1.0f, 0.0f}, col1{0.0f, 1.0f}, offset{0.0f, 0.0f};

    Vec2 Apply(Vec2 p) const { return col0 * p.x + col1 * p.y + offset; }
    float Determinant() const { return col0.x * col1.y - col1.x * col0.y; }
    UiAffine operator*(const UiAffine& b) const {  // this after b
        UiAffine r;
        r.col0 = col0 * b.col0.x + col1 * b.col0.y;
        r.col1 = col0 * b.col1.x + col1 * b.col1.y;
        r.offset = Apply(b.offset);
        return r;
    }
    // False when the map squashes everything to a line or point (for example a scale of zero).
    bool Invert(UiAffine& out) const {
        const float det = Determinant();
        if (det > -1e-12f && det < 1e-12f) return false;
        const float inv = 1.0f / det;
        out.col0 = Vec2(col1.y, -col0.y) * inv;
        out.col1 = Vec2(-col1.x, col0.x) * inv;
        out.offset = -(out.col0 * offset.x + out.col1 * offset.y);
        return true;
    }
    static UiAffine Translation(Vec2 t) { UiAffine a; a.offset = t; return a; }
    static UiAffine Scale(Vec2 s) { UiAffine a; a.col0 = Vec2(s.x, 0.0f); a.col1 = Vec2(0.0f, s.y); return a; }
    // Counter-clockwise turn in degrees, as a positive roll about z looks on screen.
    static UiAffine Rotation(float degrees);
};

}  // namespace cw
