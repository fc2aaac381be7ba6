#pragma once
// Coloured, textured quads as plain vertex and index lists (CPU only): what world text, trails,
// particles and the screen interface are built into before SpriteBatch uploads and draws them.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace cw {

struct SpriteVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
};

struct SpriteQuads {
    std::vector<SpriteVertex> vertices;
    std::vector<uint32_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    // Corners in order around the quad (any winding; sprites are drawn without face culling).
    void AddQuad(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c, const SpriteVertex& d) {
        const auto base = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c, d});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    bool Empty() const { return indices.empty(); }
};

}  // namespace cw
