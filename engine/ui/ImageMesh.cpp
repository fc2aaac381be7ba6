#include "engine/ui/ImageMesh.h"

#include <algorithm>
#include <cmath>

namespace cw::ImageMesh {

namespace {

// Point where a ray from the centre of the unit square at the given angle meets its border. Angle 0
// points at the fill origin's side, angles grow in the fill direction.
Vec2 BorderPoint(float angle, int origin, bool clockwise) {
    static constexpr float kOriginAngle[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
    const float a0 = kOriginAngle[std::clamp(origin, 0, 3)];
    const float a = (a0 + (clockwise ? -angle : angle)) * 3.14159265358979f / 180.0f;
    Vec2 d(std::cos(a), std::sin(a));
    const float m = std::max(std::abs(d.x), std::abs(d.y));
    d /= m;  // onto the [-1,1] square
    return Vec2(0.5f) + d * 0.5f;
}

}  // namespace

std::vector<Vec2> FilledShape(const ImageFill& fill) {
    const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    std::vector<Vec2> pts;
    switch (fill.method) {
        case FillMethod::None:
            return {Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)};
        case FillMethod::Horizontal: {
            if (amount <= 0.0f) return {};
            const float x0 = fill.origin == 1 ? 1.0f - amount : 0.0f;
            const float x1 = fill.origin == 1 ? 1.0f : amount;
            return {Vec2(x0, 0), Vec2(x0, 1), Vec2(x1, 1), Vec2(x1, 0)};
        }
        case FillMethod::Vertical: {
            if (amount <= 0.0f) return {};
            const float y0 = fill.origin == 1 ? 1.0f - amount : 0.0f;
            const float y1 = fill.origin == 1 ? 1.0f : amount;
            return {Vec2(0, y0), Vec2(0, y1), Vec2(1, y1), Vec2(1, y0)};
        }
        case FillMethod::Radial360: {
            if (amount <= 0.0f) return {};
            const float sweep = 360.0f * amount;
            pts.push_back(Vec2(0.5f));
            pts.push_back(BorderPoint(0.0f, fill.origin, fill.clockwise));
            // Corners sit at 45, 135, 225 and 315 degrees from the origin direction.
            for (float corner = 45.0f; corner < sweep; corner += 90.0f) {
                pts.push_back(BorderPoint(corner, fill.origin, fill.clockwise));
            }
            pts.push_back(BorderPoint(sweep, fill.origin, fill.clockwise));
            return pts;
        }
    }
    return pts;
}

void Append(UiDrawList& list, const UiTexture* texture, const UiAffine& toPixels, const UiRectArea& rect,
            const ImageUv& uv, Color color, const ImageFill& fill) {
    const auto shape = FilledShape(fill);
    if (shape.size() < 3 || color.a <= 0.0f) return;
    std::vector<UiVertex> verts;
    verts.reserve(shape.size());
    const Vec2 size = rect.Size();
    for (const Vec2& s : shape) {
        UiVertex v;
        v.position = toPixels.Apply(rect.min + s * size);
        // y up in the shape, v grows downwards in the texture.
        v.uv = Vec2(uv.topLeft.x + (uv.bottomRight.x - uv.topLeft.x) * s.x,
                    uv.bottomRight.y + (uv.topLeft.y - uv.bottomRight.y) * s.y);
        v.color = color;
        verts.push_back(v);
    }
    list.AddPolygon(texture, false, verts.data(), verts.size());
}

}  // namespace cw::ImageMesh
