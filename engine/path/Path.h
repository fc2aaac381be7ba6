// An evenly spaced vertex path sampled from a smooth Bezier curve, with the queries the game makes:
// length, point and rotation at a distance, the distance closest to a point, and the vertex arrays
// that track meshes are built from. Values are in the space the path was built in (see PathHolder
// for paths that follow a scene object).
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/path/PathAnchors.h"

namespace cw {

struct PathVertices;

// How a distance outside [0, length] is sampled.
enum class EndOfPath { Loop = 0, Reverse = 1, Stop = 2 };

class Path {
 public:
  Path() = default;  // an empty path: length 0, no vertices

  // Problems in `anchors` are appended to `problems` (when given) and replaced by sound values.
  static Path Build(const PathAnchors& anchors, std::vector<PathProblem>* problems = nullptr);
  // The same curve moved by `localToWorld` before sampling (spacing and distances in world units).
  static Path Build(const PathAnchors& anchors, const Mat4& localToWorld, std::vector<PathProblem>* problems = nullptr);

  float Length() const { return length; }
  Vec3 PointAtDistance(float distance, EndOfPath rule = EndOfPath::Loop) const;
  // Faces along the path (forward = tangent) with tangent x normal as up.
  Quat RotationAtDistance(float distance, EndOfPath rule = EndOfPath::Loop) const;
  // Distance along the path (0..length) of the path point nearest to `point`.
  float ClosestDistance(const Vec3& point) const;

  int VertexCount() const { return static_cast<int>(points.size()); }
  // Per vertex; an index out of range gives zero values.
  Vec3 Point(int i) const;
  Vec3 Tangent(int i) const;
  Vec3 Normal(int i) const;
  float Time(int i) const;      // share of the length, 0 at the start, 1 at the end
  float Distance(int i) const;  // cumulative distance from the start
  bool IsClosed() const { return closed; }
  bool Is3D() const { return threeD; }
  Vec3 Up() const { return up; }

  // Distance as sampled under `rule`, in [0, length].
  float ApplyRule(float distance, EndOfPath rule) const;

 private:
  explicit Path(PathVertices&& v);
  int SegmentCount() const;
  // Segment holding `distance` (already within [0, length]) and the share along it.
  int Locate(float distance, float& share) const;
  int Next(int i) const { return i + 1 < VertexCount() ? i + 1 : 0; }

  // The closest-point search bounds runs of segments with spheres: chunks of kChunkSize segments, each
  // cut into kBlocksPerChunk blocks, so it looks closely only at the few segments near the point.
  // Spheres and segments are kept lane by lane (four spheres, eight segments at a time).
  static constexpr int kChunkSize = 32;
  static constexpr int kBlockSize = 8;
  static constexpr int kBlocksPerChunk = kChunkSize / kBlockSize;
  struct Spheres {
    std::vector<float> x, y, z, r;  // a whole number of lanes of four; the padding lies far away
  };
  static Spheres Bound(const std::vector<Vec3>& points, int segs, int size);
  // The squared gap between `point` and spheres [first, first + 4): 0 inside.
  static void GapsSquared(const Spheres& s, size_t first, const Vec3& point, float* out);
  // For segments [first, first + kBlockSize): the squared distance from `point` and the share along.
  void SegmentDistances(int first, const Vec3& point, float* d2, float* t) const;

  std::vector<Vec3> points, tangents, normals;
  std::vector<float> times, distances;
  std::vector<Quat> rotations;
  std::vector<float> segLength;
  // Per segment (padded to whole blocks): its start point, next point - point, 1 / |that|^2 (0 for a
  // zero-length segment).
  std::vector<float> segX, segY, segZ, segDX, segDY, segDZ, segInvLen2;
  Spheres chunks;
  Spheres blocks;  // chunk c holds blocks [c * kBlocksPerChunk, + kBlocksPerChunk)
  float length = 0.0f;
  float step = 0.0f;  // even spacing between vertices
  bool closed = false;
  bool threeD = false;
  Vec3 up = kUp;
};

}  // namespace cw
