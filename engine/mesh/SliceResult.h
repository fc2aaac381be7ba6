// One side of a sliced mesh: its own vertex arrays and a single triangle list.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace cw {

class Mesh;

struct SliceResult {
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Vec2> uv;
  std::vector<uint32_t> triangles;

  void Clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    triangles.clear();
  }
  void Reserve(size_t vertexCount, size_t indexCount) {
    vertices.reserve(vertexCount);
    normals.reserve(vertexCount);
    uv.reserve(vertexCount);
    triangles.reserve(indexCount);
  }
  // Overwrites `mesh` with this result (one triangle list) and recomputes its bounds.
  void WriteTo(Mesh& mesh) const;
};

}  // namespace cw
