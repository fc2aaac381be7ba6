/*
 * Sweeps a rectangular cross-section along the path, writing eight vertices per path vertex and
 * the triangles that join each ring to the next. All arrays are sized up front and filled by
 * index, so the ring number alone fixes where its data lies; TrackBoxes and TrackGap rely on that
 * layout.
 */
#include "track/TrackMeshArrays.h"

#include <cmath>

#include "engine/path/PathHolder.h"

using cw::Vec2;
using cw::Vec3;

TrackMeshArrays TrackMeshArrays::Build(cw::PathHolder& path, float roadWidth, float thickness, bool flattenSurface) {
  TrackMeshArrays a;
  const int n = path.VertexCount();
  if (n <= 0) return a;
  const bool closed = path.IsClosed();
  const size_t vertexCount = 8 * static_cast<size_t>(n);
  // An open path has one stretch fewer than it has vertices, so its last ring gets no triangles.
  const size_t joined = closed ? static_cast<size_t>(n) : static_cast<size_t>(n - 1);
  a.vertices.assign(vertexCount, Vec3(0.0f));
  a.normals.assign(vertexCount, Vec3(0.0f));
  a.uv.assign(vertexCount, Vec2(0.0f));
  a.top.assign(6 * joined, 0);
  a.underside.assign(6 * joined, 0);
  a.sides.assign(12 * joined, 0);

  const bool usePathNormals = !(path.Is3D() && flattenSurface);
  const Vec3 pathUp = path.Up();
  const float halfWidth = std::fabs(roadWidth);
  // Wraps the last ring of a closed path onto the first: with 4 rings, 24 + 8 = 32 becomes 0.
  const uint32_t modulo = static_cast<uint32_t>(vertexCount);

  for (int i = 0; i < n; ++i) {
    const Vec3 tangent = path.Tangent(i);
    const Vec3 normal = path.Normal(i);
    Vec3 up, right;
    if (usePathNormals) {
      up = glm::cross(tangent, normal);
      right = normal;
    } else {
      up = pathUp;
      right = glm::cross(up, tangent);
    }
    const Vec3 p = path.Point(i);
    const Vec3 left = p - right * halfWidth;
    const Vec3 rightEdge = p + right * halfWidth;
    const Vec3 down = up * thickness;
    const float t = path.Time(i);
    const size_t v = 8 * static_cast<size_t>(i);

    a.vertices[v + 0] = left;
    a.vertices[v + 1] = rightEdge;
    a.vertices[v + 2] = left - down;
    a.vertices[v + 3] = rightEdge - down;
    a.vertices[v + 4] = left;
    a.vertices[v + 5] = rightEdge;
    a.vertices[v + 6] = left - down;
    a.vertices[v + 7] = rightEdge - down;

    a.normals[v + 0] = up;
    a.normals[v + 1] = up;
    a.normals[v + 2] = -up;
    a.normals[v + 3] = -up;
    a.normals[v + 4] = -right;
    a.normals[v + 5] = right;
    a.normals[v + 6] = -right;
    a.normals[v + 7] = right;

    a.uv[v + 0] = Vec2(0.0f, t);
    a.uv[v + 1] = Vec2(1.0f, t);

    if (static_cast<size_t>(i) < joined) {
      const uint32_t base = static_cast<uint32_t>(v);
      const size_t tri = 6 * static_cast<size_t>(i);
      for (int k = 0; k < 6; ++k) {
        a.top[tri + k] = (base + kSurfaceMap[k]) % modulo;
        // Adding 2 moves from the top corners to the bottom ones, and reading the map backwards
        // reverses the winding so that these triangles face the other way.
        a.underside[tri + k] = (base + 2 + kSurfaceMap[5 - k]) % modulo;
      }
      const size_t side = 12 * static_cast<size_t>(i);
      for (int m = 0; m < 12; ++m) a.sides[side + m] = (base + kSideMap[m]) % modulo;
    }
  }
  return a;
}
