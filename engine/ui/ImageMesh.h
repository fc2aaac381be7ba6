#pragma once
// Geometry of screen images: plain quads and the three fill modes (horizontal, vertical, radial 360).
#include "engine/core/Math.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UiAffine.h"
#include "engine/ui/UiDrawList.h"

namespace cw {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

struct ImageFill {
    FillMethod method = FillMethod::None;
    float amount = 1.0f;   // 0..1, clamped again here
    int origin = 0;        // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top;
                           // radial: 0 bottom, 1 right, 2 top, 3 left
    bool clockwise = true; // radial only
};

struct ImageUv {
    Vec2 topLeft{0.0f, 0.0f}, bottomRight{1.0f, 1.0f};
};

namespace ImageMesh {

// Appends the visible part of an image covering rect (local units) mapped by toPixels.
void Append(UiDrawList& list, const UiTexture* texture, const UiAffine& toPixels, const UiRectArea& rect,
            const ImageUv& uv, Color color, const ImageFill& fill);

// The filled outline in the unit square (0..1 both ways, y up), in fan order around its first point
// for radial fills. Empty when nothing is visible. Exposed for tests.
std::vector<Vec2> FilledShape(const ImageFill& fill);

}  // namespace ImageMesh
}  // namespace cw
