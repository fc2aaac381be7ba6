#pragma once
// Coloured, textured triangles built on the CPU each frame and drawn in one call per texture and mode:
// world text, trails, particles, the screen interface and the stats overlay.
#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace cw {

struct SpriteVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
};

class SpriteBatch {
public:
    SpriteBatch();
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    std::vector<SpriteVertex> vertices;
    std::vector<uint32_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    // corners in order around the quad (any winding; sprites are drawn without face culling).
    void AddQuad(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c, const SpriteVertex& d);
    // Uploads the vertices and indices; then Draw ranges of indices.
    void Upload();
    void Draw(uint32_t firstIndex, uint32_t count) const;
    bool Empty() const { return indices.empty(); }

private:
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
};

}  // namespace cw
