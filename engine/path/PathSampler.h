// Turns a Bezier curve into an evenly spaced vertex path with a frame per vertex: unit tangent and
// a unit normal pointing to the right of travel (tangent x normal is the vertex's up). 3D paths use
// rotation-minimising frames plus the anchors' rolls, so the normals neither flip nor twist.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/path/BezierCurve.h"
#include "engine/path/PathAnchors.h"

namespace cw {

struct PathVertices {
  std::vector<Vec3> points, tangents, normals;
  std::vector<float> times, distances;
  float length = 0.0f;
  bool closed = false;
  bool threeD = false;
  Vec3 up = kUp;
};

class PathSampler {
 public:
  // The most vertices one path may have; a smaller spacing is widened (and reported).
  static constexpr int kMaxVertices = 1 << 20;

  // `localToWorld` moves the curve before sampling, so spacing and distances are world units.
  static PathVertices Sample(const PathAnchors& anchors, const Mat4& localToWorld,
                             std::vector<PathProblem>* problems);

 private:
  static void PlanarFrames(PathVertices& v);
  static void RotationMinimisingFrames(PathVertices& v);
  static void ApplyRolls(PathVertices& v, const std::vector<float>& vertexRolls);
};

}  // namespace cw
