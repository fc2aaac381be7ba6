#pragma once
// Grouping the frame's mesh draws into instanced calls (CPU only, no GL).
// Two draws share a call when they use the same mesh and triangle list, the same shadow receiving and
// materials that differ at most in colour: the main colour times "_ColorTint" travels with each
// instance, so wall pieces, vases and the multiplier blocks (each with its own coloured copy of one
// material) cost one call per mesh. Opaque batches are drawn nearest first, and so are the instances
// inside a batch, so the depth test rejects hidden pixels before they are shaded. Transparent draws
// keep strict back-to-front order; only neighbours in that order merge.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace cw {

class Material;
struct GpuMesh;

struct DrawItem {
    const GpuMesh* mesh = nullptr;  // identity only here; the renderer draws it. None: world text
                                    // (transparent only), `submesh` then numbers its run of glyphs
    uint32_t submesh = 0;
    const Material* material = nullptr;
    bool receiveShadows = true;
    const Mat4* model = nullptr;
    float depth = 0.0f;  // distance from the camera
};

// A run of items drawn by one call: items [first, first + count) of the sorted list.
struct DrawBatch {
    uint32_t first = 0, count = 0;
};

// What each instance carries to the GPU (vertex attributes 3..6 and 7).
struct InstanceData {
    Mat4 model;
    Color color;
};

// The colour an instance is drawn with: the main colour times "_ColorTint".
Color InstanceColor(const Material& m);
// Whether two materials draw the same but for their colours.
bool SameLook(const Material& a, const Material& b);

// Sorts `items` and fills `batches` (both reused frame to frame, so no allocation once warm).
void BuildOpaqueBatches(std::vector<DrawItem>& items, std::vector<DrawBatch>& batches);
void BuildTransparentBatches(std::vector<DrawItem>& items, std::vector<DrawBatch>& batches);

}  // namespace cw
