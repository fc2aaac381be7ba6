#include "engine/path/Path.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/path/PathSampler.h"

namespace cw {
namespace {

Quat FrameRotation(const Vec3& tangent, const Vec3& normal) {
  Vec3 vertexUp = glm::normalize(glm::cross(tangent, normal));
  // Columns: where local right, up and forward go.
  return glm::normalize(glm::quat_cast(Mat3(normal, vertexUp, tangent)));
}

}  // namespace

Path Path::Build(const PathAnchors& anchors, std::vector<PathProblem>* problems) {
  return Build(anchors, Mat4(1.0f), problems);
}

Path Path::Build(const PathAnchors& anchors, const Mat4& localToWorld, std::vector<PathProblem>* problems) {
  return Path(PathSampler::Sample(anchors, localToWorld, problems));
}

Path::Path(PathVertices&& v)
    : points(std::move(v.points)),
      tangents(std::move(v.tangents)),
      normals(std::move(v.normals)),
      times(std::move(v.times)),
      distances(std::move(v.distances)),
      length(v.length),
      closed(v.closed),
      threeD(v.threeD),
      up(v.up) {
  const int n = VertexCount();
  rotations.resize(n);
  for (int i = 0; i < n; ++i) rotations[i] = FrameRotation(tangents[i], normals[i]);
  const int segs = SegmentCount();
  step = segs > 0 ? length / segs : 0.0f;
  segDelta.resize(segs);
  segInvLen2.resize(segs);
  segLength.resize(segs);
  for (int i = 0; i < segs; ++i) {
    segDelta[i] = points[Next(i)] - points[i];
    float len2 = glm::dot(segDelta[i], segDelta[i]);
    segInvLen2[i] = len2 > 0.0f ? 1.0f / len2 : 0.0f;
    float endDistance = (i + 1 < n) ? distances[i + 1] : length;
    segLength[i] = endDistance - distances[i];
  }
  // Bounding spheres over runs of segments let the closest-point search skip most of a long path.
  for (int first = 0; first < segs; first += kChunkSize) {
    Chunk c;
    c.first = first;
    c.end = std::min(first + kChunkSize, segs);
    Vec3 lo = points[first], hi = points[first];
    for (int i = first; i < c.end; ++i) {
      lo = glm::min(lo, glm::min(points[i], points[Next(i)]));
      hi = glm::max(hi, glm::max(points[i], points[Next(i)]));
    }
    c.center = 0.5f * (lo + hi);
    for (int i = first; i < c.end; ++i) {
      c.radius = std::max(c.radius, glm::length(points[i] - c.center));
      c.radius = std::max(c.radius, glm::length(points[Next(i)] - c.center));
    }
    c.radius *= 1.0001f;  // rounding must never let a chunk's bound exceed its true distance
    chunks.push_back(c);
  }
}

int Path::SegmentCount() const {
  const int n = VertexCount();
  if (n < 2) return 0;
  return closed ? n : n - 1;
}

Vec3 Path::Point(int i) const { return i >= 0 && i < VertexCount() ? points[i] : Vec3(0.0f); }
Vec3 Path::Tangent(int i) const { return i >= 0 && i < VertexCount() ? tangents[i] : Vec3(0.0f); }
Vec3 Path::Normal(int i) const { return i >= 0 && i < VertexCount() ? normals[i] : Vec3(0.0f); }
float Path::Time(int i) const { return i >= 0 && i < VertexCount() ? times[i] : 0.0f; }
float Path::Distance(int i) const { return i >= 0 && i < VertexCount() ? distances[i] : 0.0f; }

float Path::ApplyRule(float distance, EndOfPath rule) const {
  if (!(length > 0.0f) || !std::isfinite(distance)) return 0.0f;
  double d = distance, len = length;
  switch (rule) {
    case EndOfPath::Reverse: {
      double t = std::fmod(d, 2.0 * len);
      if (t < 0.0) t += 2.0 * len;
      return static_cast<float>(len - std::fabs(t - len));
    }
    case EndOfPath::Stop:
      return static_cast<float>(std::clamp(d, 0.0, len));
    case EndOfPath::Loop:
    default: {
      double t = std::fmod(d, len);
      if (t < 0.0) t += len;
      return static_cast<float>(std::min(t, len));
    }
  }
}

int Path::Locate(float distance, float& share) const {
  const int segs = SegmentCount();
  int i = step > 0.0f ? static_cast<int>(distance / step) : 0;
  i = std::clamp(i, 0, segs - 1);
  // The division can land one off next to a vertex; the stored distances decide.
  if (i > 0 && distance < distances[i]) --i;
  if (i + 1 < segs && distance >= distances[i + 1]) ++i;
  share = segLength[i] > 0.0f ? std::clamp((distance - distances[i]) / segLength[i], 0.0f, 1.0f) : 0.0f;
  return i;
}

Vec3 Path::PointAtDistance(float distance, EndOfPath rule) const {
  if (points.empty()) return Vec3(0.0f);
  if (SegmentCount() == 0) return points[0];
  float share = 0.0f;
  int i = Locate(ApplyRule(distance, rule), share);
  return glm::mix(points[i], points[Next(i)], share);
}

Quat Path::RotationAtDistance(float distance, EndOfPath rule) const {
  if (rotations.empty()) return kIdentity;
  if (SegmentCount() == 0) return rotations[0];
  float share = 0.0f;
  int i = Locate(ApplyRule(distance, rule), share);
  return Slerp(rotations[i], rotations[Next(i)], share);
}

float Path::ClosestDistance(const Vec3& point) const {
  const int segs = SegmentCount();
  if (segs == 0 || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return 0.0f;

  float best = std::numeric_limits<float>::infinity();
  float bestDistance = 0.0f;
  auto scan = [&](const Chunk& c) {
    for (int i = c.first; i < c.end; ++i) {
      Vec3 rel = point - points[i];
      float t = std::clamp(glm::dot(rel, segDelta[i]) * segInvLen2[i], 0.0f, 1.0f);
      Vec3 off = rel - segDelta[i] * t;
      float d2 = glm::dot(off, off);
      if (d2 < best) {
        best = d2;
        bestDistance = distances[i] + t * segLength[i];
      }
    }
  };
  auto lowerBound = [&](const Chunk& c) {
    float gap = std::max(0.0f, glm::length(point - c.center) - c.radius);
    return gap * gap;
  };

  // The chunk whose sphere is nearest first, so the bound prunes the rest.
  size_t nearest = 0;
  float nearestBound = std::numeric_limits<float>::infinity();
  for (size_t c = 0; c < chunks.size(); ++c) {
    float lb = lowerBound(chunks[c]);
    if (lb < nearestBound) {
      nearestBound = lb;
      nearest = c;
    }
  }
  scan(chunks[nearest]);
  for (size_t c = 0; c < chunks.size(); ++c) {
    if (c != nearest && lowerBound(chunks[c]) <= best) scan(chunks[c]);
  }
  if (closed && bestDistance >= length) bestDistance = 0.0f;
  return bestDistance;
}

}  // namespace cw
