// The geometry of a track slab along a path: per path vertex a ring of eight vertices (the four corners
// of the cross-section, each twice so the side walls get their own normals) and the triangle lists of
// the top, the underside and the sides, joining each ring to the next (and the last to the first on a
// closed path). Plain data, built once per track; RoadMeshCreator puts it into meshes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace cw {
class PathHolder;
}  // namespace cw

struct TrackMeshArrays {
  std::vector<cw::Vec3> vertices;
  std::vector<cw::Vec3> normals;
  std::vector<cw::Vec2> uv;
  std::vector<uint32_t> top;
  std::vector<uint32_t> underside;
  std::vector<uint32_t> sides;

  // Index maps added to 8i for ring i (the top surface; the side walls).
  static constexpr uint32_t kSurfaceMap[6] = {0, 8, 1, 1, 8, 9};
  static constexpr uint32_t kSideMap[12] = {4, 6, 14, 12, 4, 14, 5, 15, 7, 13, 15, 5};

  // `roadWidth` is half the width (its absolute value is used); a negative `thickness` puts the bottom
  // corners above the top. With `flattenSurface` a 3D path keeps the surface level with its up direction.
  static TrackMeshArrays Build(cw::PathHolder& path, float roadWidth, float thickness, bool flattenSurface);
};
