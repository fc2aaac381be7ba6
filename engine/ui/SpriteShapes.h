#pragma once
// Icons drawn from distance functions instead of image files: white shapes with soft edges that the
// image's colour tints. Names: "roundedRect", "circle", "hand", "vibrateOn", "vibrateOff", "soundOn",
// "soundOff", "star", "fruit".
#include <string>
#include <vector>

#include "engine/ui/UiDrawList.h"

namespace cw {

struct SpriteShapeDesc {
    std::string shape;
    int width = 128, height = 128;  // pixels of the generated texture
    float radius = 0.0f;            // corner radius in pixels (roundedRect)
    float outline = 0.0f;           // > 0: only a ring of this width along the edge
};

namespace SpriteShapes {

const std::vector<std::string>& Names();
bool IsKnown(const std::string& shape);
// Sets the size and layout of the shape's coverage texture without drawing it; false (and the texture
// untouched) for an unknown shape or bad size.
bool Describe(const SpriteShapeDesc& desc, UiTexture& out);
// Describes and fills a coverage texture (one byte a pixel: the alpha of white); false (and the texture
// untouched) for an unknown shape or bad size.
bool Rasterize(const SpriteShapeDesc& desc, UiTexture& out);
// Signed distance in pixels at pixel centre (x, y) of the shape (negative inside). Exposed for tests.
float Distance(const SpriteShapeDesc& desc, float x, float y);

}  // namespace SpriteShapes
}  // namespace cw
