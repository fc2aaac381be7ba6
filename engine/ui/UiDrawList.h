#pragma once
// What the screen interface hands to the renderer each frame: textured, coloured triangles in window
// pixels (origin bottom left), drawn in order with alpha blending after the scene.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"

namespace cw {

// Pixels of a sprite sheet or of the font atlas. channels 4 = RGBA8; channels 1 = a signed distance
// field (edge at 128, the font atlas) or, with `coverage`, the alpha of a white picture (the shapes
// drawn from distance functions: a quarter of the memory of RGBA, here and on the GPU, drawn alike).
// version changes whenever the pixels change so the renderer knows to upload again.
struct UiTexture {
    int width = 0, height = 0, channels = 4;
    bool coverage = false;
    // Pixels that can be made again (`remake`: a shape drawn from its distance function) may be made
    // only when first needed, are let go once the renderer holds its copy, and are made again only for
    // a renderer that does not (one made anew) or a read of Alpha, so the picture is kept once, on the
    // GPU. Without `remake` they stay. Mutable as the
    // renderer's copy below is: letting go of them changes nothing that is drawn.
    mutable std::vector<uint8_t> pixels;
    std::function<void(const UiTexture&)> remake;
    uint64_t version = 0;
    // Alpha of pixel (x, y), row 0 at the top, in either layout; 0 outside the picture.
    uint8_t Alpha(int x, int y) const;
    // The renderer's copy: its texture name, the version uploaded, and which GPU cache made it (a name
    // from a cache that is gone, or from another context, means nothing and is never used).
    mutable uint32_t gpuId = 0;
    mutable uint64_t gpuVersion = 0;
    mutable uint64_t gpuCache = 0;
};

struct UiVertex {
    Vec2 position;  // window pixels, origin bottom left
    Vec2 uv;        // texture coordinates, v = 0 at the top row of the pixels
    Color color;
};

struct UiDrawCommand {
    const UiTexture* texture = nullptr;  // nullptr = plain white
    bool sdf = false;
    uint32_t firstIndex = 0, indexCount = 0;
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiDrawCommand> commands;

    void Clear();
    // Appends a triangle fan / quad, merging with the last command when texture and mode match.
    void AddQuad(const UiTexture* texture, bool sdf, const UiVertex (&corners)[4]);  // corners in fan order
    void AddPolygon(const UiTexture* texture, bool sdf, const UiVertex* fan, size_t count);
};

}  // namespace cw
