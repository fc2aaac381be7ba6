#pragma once
// Coloured, textured triangles built on the CPU each frame and drawn in one call per texture and mode:
// world text, trails, particles, the screen interface and the stats overlay.
#include <GLES3/gl3.h>

#include "engine/render/SpriteQuads.h"

namespace cw {

// The quads (filled through the SpriteQuads part) plus the GL buffers they are drawn from.
class SpriteBatch : public SpriteQuads {
public:
    SpriteBatch();
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    // Uploads the vertices and indices; then Draw ranges of indices.
    void Upload();
    void Draw(uint32_t firstIndex, uint32_t count) const;

private:
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
};

}  // namespace cw
