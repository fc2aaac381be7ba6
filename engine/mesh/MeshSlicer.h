// Splits a mesh by a plane into the part on its positive side (signed distance >= 0) and the part on
// its negative side. Triangles that cross the plane are split, with new vertices on it whose normals
// and texture coordinates are interpolated. Only the first triangle list is read.
//
// With fill, each side's cut face is closed by a fan around the centroid of the cut, oriented from the
// cut edges themselves: exact for convex cross-sections, and for any cross-section the enclosed volume
// stays right (overlapping fan triangles of a concave outline cancel out).
//
// When every vertex lies on one side (the plane misses the mesh) nothing is cut: Slice returns false
// and the results keep whatever they held. One slicer can be reused; its buffers keep their capacity.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/mesh/Mesh.h"
#include "engine/mesh/Plane.h"
#include "engine/mesh/SliceResult.h"

namespace cw {

class MeshSlicer {
 public:
  explicit MeshSlicer(size_t capacity = 256);

  // True when at least one triangle was split into both sides.
  bool Slice(const Mesh& mesh, const Plane& plane, bool fill);

  const SliceResult& Positive() const { return positive_; }
  const SliceResult& Negative() const { return negative_; }

 private:
  struct Segment {
    uint32_t exitPos, enterPos, exitNeg, enterNeg;  // where the boundary leaves / re-enters the positive side
  };

  uint32_t MapVertex(const Mesh& mesh, uint32_t i, bool toPositive);
  void EdgePoint(const Mesh& mesh, uint32_t a, uint32_t b, uint32_t& pos, uint32_t& neg);
  void Cap(SliceResult& side, bool positiveSide, Vec3 capNormal);

  SliceResult positive_, negative_;
  std::vector<float> distance_;
  std::vector<int32_t> positiveIndex_, negativeIndex_, capIndex_;
  std::unordered_map<uint64_t, uint64_t> edgeCache_;
  std::vector<Segment> segments_;
  Plane plane_;
  bool hasNormals_ = false, hasUv_ = false;
};

}  // namespace cw
