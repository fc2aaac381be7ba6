/*
 * Holds a sampled path and answers distance queries on it. Build has PathSampler produce the
 * vertices, and the constructor takes them over and derives rotations, per-segment arrays and two
 * levels of bounding spheres; the queries only read these. A lookup by distance goes through
 * ApplyRule, which brings the distance into range, then Locate, which finds the segment, then a
 * blend of its two ends. ClosestDistance works the other way: it narrows down from chunks to
 * blocks to segments and turns the best hit into a distance.
 */
#include "engine/path/Path.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/path/PathSampler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cw {
namespace {

// Where padding spheres lie: never the nearest, never within reach.
constexpr float kFarAway = 1e30f;

// The tangent and normal must be non-zero and not parallel, or the cross product has no direction
// to normalize. Normal, up and tangent in this order form a right-handed frame if tangent and
// normal are perpendicular, as the conversion to a quaternion requires.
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

// Takes over the sampled arrays, which need one entry per point since the loops below index them
// together. VertexCount, SegmentCount and Next work in the body because points and closed are
// already set.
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
  // Average segment length. Locate uses it to guess a segment by division instead of searching.
  step = segs > 0 ? length / segs : 0.0f;
  segLength.resize(segs);
  // Rounds up to whole blocks, 13 segments to 16 entries, because SegmentDistances always reads a
  // full block and would otherwise run past the end.
  const size_t padded = (static_cast<size_t>(segs) + kBlockSize - 1) / kBlockSize * kBlockSize;
  for (auto* v : {&segX, &segY, &segZ, &segDX, &segDY, &segDZ, &segInvLen2}) v->assign(padded, 0.0f);
  for (int i = 0; i < segs; ++i) {
    const Vec3 delta = points[Next(i)] - points[i];
    segX[i] = points[i].x;
    segY[i] = points[i].y;
    segZ[i] = points[i].z;
    segDX[i] = delta.x;
    segDY[i] = delta.y;
    segDZ[i] = delta.z;
    float len2 = glm::dot(delta, delta);
    // A zero inverse makes the share along a zero-length segment 0, so its start point is measured
    // instead of dividing by zero.
    segInvLen2[i] = len2 > 0.0f ? 1.0f / len2 : 0.0f;
    // The closing segment of a closed path returns to vertex 0, whose stored distance is the start
    // of the path, so its end is the full length.
    float endDistance = (i + 1 < n) ? distances[i + 1] : length;
    segLength[i] = endDistance - distances[i];
  }
  chunks = Bound(points, segs, kChunkSize);
  blocks = Bound(points, segs, kBlockSize);
  // Every chunk has its whole lane of blocks, padding included.
  const size_t blockLanes = chunks.x.size() * kBlocksPerChunk;
  for (auto* v : {&blocks.x, &blocks.y, &blocks.z}) v->resize(blockLanes, kFarAway);
  blocks.r.resize(blockLanes, 0.0f);
}

// Makes one sphere for each run of size segments: the centre of the box around the run's vertices,
// with a radius to the farthest of them. A sphere that contains both ends of a segment contains
// all of it, so checking vertices is enough.
Path::Spheres Path::Bound(const std::vector<Vec3>& points, int segs, int size) {
  const int n = static_cast<int>(points.size());
  // Wraps to vertex 0 just for the closing segment of a closed path.
  auto next = [&](int i) { return i + 1 < n ? i + 1 : 0; };
  Spheres out;
  for (int first = 0; first < segs; first += size) {
    const int end = std::min(first + size, segs);
    Vec3 lo = points[first], hi = points[first];
    for (int i = first; i < end; ++i) {
      lo = glm::min(lo, glm::min(points[i], points[next(i)]));
      hi = glm::max(hi, glm::max(points[i], points[next(i)]));
    }
    const Vec3 center = 0.5f * (lo + hi);
    float radius = 0.0f;
    for (int i = first; i < end; ++i) {
      radius = std::max(radius, glm::length(points[i] - center));
      radius = std::max(radius, glm::length(points[next(i)] - center));
    }
    out.x.push_back(center.x);
    out.y.push_back(center.y);
    out.z.push_back(center.z);
    out.r.push_back(radius * 1.0001f);  // rounding must never let a sphere's bound exceed its true distance
  }
  // GapsSquared reads four spheres at once, so the arrays are filled up to a multiple of four.
  while (out.x.size() % 4 != 0) {
    out.x.push_back(kFarAway);
    out.y.push_back(kFarAway);
    out.z.push_back(kFarAway);
    out.r.push_back(0.0f);
  }
  return out;
}

// A closed path has one segment more than an open one with the same vertices, from the last back
// to the first. A single vertex has none, even when closed.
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
      // One round trip is twice the length. At length 10, distance 13 comes back to 7; -3 becomes
      // 17 and then 3.
      double t = std::fmod(d, 2.0 * len);
      if (t < 0.0) t += 2.0 * len;
      return static_cast<float>(len - std::fabs(t - len));
    }
    case EndOfPath::Stop:
      return static_cast<float>(std::clamp(d, 0.0, len));
    case EndOfPath::Loop:
    default: {
      // fmod keeps the sign of the distance, so negative ones are shifted up: at length 10, -3
      // gives 7. A distance of exactly the length gives 0, the start, even on an open path.
      double t = std::fmod(d, len);
      if (t < 0.0) t += len;
      return static_cast<float>(std::min(t, len));
    }
  }
}

// Needs at least one segment, since the clamp below has no valid range otherwise; both callers
// return early when there is none. A distance exactly on an inner vertex belongs to the segment
// that starts there, with share 0.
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
  // Blends along the straight chord between two vertices, so between samples the result lies on
  // that chord and not on the original curve.
  return glm::mix(points[i], points[Next(i)], share);
}

Quat Path::RotationAtDistance(float distance, EndOfPath rule) const {
  if (rotations.empty()) return kIdentity;
  if (SegmentCount() == 0) return rotations[0];
  float share = 0.0f;
  int i = Locate(ApplyRule(distance, rule), share);
  return Slerp(rotations[i], rotations[Next(i)], share);
}

// The lane code computes exactly what the plain code does, lane by lane, in the same order of
// operations: both give the same bits.
void Path::GapsSquared(const Spheres& s, size_t first, const Vec3& point, float* out) {
#if defined(__SSE2__)
  // Reads four entries from first on, so first + 4 must not pass the end of the arrays; the loads
  // need no alignment.
  const __m128 dx = _mm_sub_ps(_mm_set1_ps(point.x), _mm_loadu_ps(&s.x[first]));
  const __m128 dy = _mm_sub_ps(_mm_set1_ps(point.y), _mm_loadu_ps(&s.y[first]));
  const __m128 dz = _mm_sub_ps(_mm_set1_ps(point.z), _mm_loadu_ps(&s.z[first]));
  const __m128 len = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
  // max(gap, 0) takes 0 for a gap of -0 or NaN, as std::max(0.0f, gap) does.
  const __m128 gap = _mm_max_ps(_mm_sub_ps(len, _mm_loadu_ps(&s.r[first])), _mm_setzero_ps());
  // Squared, so that the gaps compare directly with the squared distances from SegmentDistances.
  _mm_storeu_ps(out, _mm_mul_ps(gap, gap));
#else
  for (size_t k = 0; k < 4; ++k) {
    const Vec3 d = point - Vec3(s.x[first + k], s.y[first + k], s.z[first + k]);
    const float gap = std::max(0.0f, glm::length(d) - s.r[first + k]);
    out[k] = gap * gap;
  }
#endif
}

// Projects the point onto each segment's line and clamps the share to stay between its ends. For a
// start of (0, 0, 0), delta (4, 0, 0) and point (3, 2, 0), the share is 12 / 16 = 0.75 and the
// squared distance 4. A whole block is written; entries past the last segment come from zero
// padding and must be ignored by the caller.
void Path::SegmentDistances(int first, const Vec3& point, float* d2, float* t) const {
#if defined(__SSE2__)
  const __m128 px = _mm_set1_ps(point.x), py = _mm_set1_ps(point.y), pz = _mm_set1_ps(point.z);
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  for (int k = 0; k < kBlockSize; k += 4) {
    const size_t i = static_cast<size_t>(first + k);
    const __m128 rx = _mm_sub_ps(px, _mm_loadu_ps(&segX[i]));
    const __m128 ry = _mm_sub_ps(py, _mm_loadu_ps(&segY[i]));
    const __m128 rz = _mm_sub_ps(pz, _mm_loadu_ps(&segZ[i]));
    const __m128 ex = _mm_loadu_ps(&segDX[i]), ey = _mm_loadu_ps(&segDY[i]), ez = _mm_loadu_ps(&segDZ[i]);
    const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(rx, ex), _mm_mul_ps(ry, ey)), _mm_mul_ps(rz, ez));
    // min(1, max(0, s)) keeps s when it is NaN or -0, as std::clamp(s, 0.0f, 1.0f) does.
    const __m128 share = _mm_min_ps(one, _mm_max_ps(zero, _mm_mul_ps(dot, _mm_loadu_ps(&segInvLen2[i]))));
    const __m128 ox = _mm_sub_ps(rx, _mm_mul_ps(ex, share));
    const __m128 oy = _mm_sub_ps(ry, _mm_mul_ps(ey, share));
    const __m128 oz = _mm_sub_ps(rz, _mm_mul_ps(ez, share));
    _mm_storeu_ps(d2 + k, _mm_add_ps(_mm_add_ps(_mm_mul_ps(ox, ox), _mm_mul_ps(oy, oy)), _mm_mul_ps(oz, oz)));
    _mm_storeu_ps(t + k, share);
  }
#else
  for (int k = 0; k < kBlockSize; ++k) {
    const size_t i = static_cast<size_t>(first + k);
    const Vec3 rel = point - Vec3(segX[i], segY[i], segZ[i]);
    const Vec3 delta(segDX[i], segDY[i], segDZ[i]);
    t[k] = std::clamp(glm::dot(rel, delta) * segInvLen2[i], 0.0f, 1.0f);
    const Vec3 off = rel - delta * t[k];
    d2[k] = glm::dot(off, off);
  }
#endif
}

float Path::ClosestDistance(const Vec3& point) const {
  const int segs = SegmentCount();
  if (segs == 0 || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return 0.0f;

  // The answer is the segment nearest the point; among segments equally near, the first of the chunk
  // whose sphere is nearest, else the first along the path. Spheres farther than the best found so far
  // hold nothing nearer and are skipped.
  float best = std::numeric_limits<float>::infinity();
  float bestDistance = 0.0f;
  // One past the last segment means nothing has been found yet; the tie test checks for it.
  int bestSegment = segs;
  // `ahead`: an equally near segment found earlier in the scan still wins only if it comes first.
  auto scan = [&](size_t block, bool ahead) {
    const int first = static_cast<int>(block) * kBlockSize;
    const int count = std::min(kBlockSize, segs - first);
    if (count <= 0) return;  // a padding block
    float d2[kBlockSize], t[kBlockSize];
    SegmentDistances(first, point, d2, t);
    for (int k = 0; k < count; ++k) {
      const int i = first + k;
      // The nearest chunk's blocks are not scanned in path order, so a tie there goes to the lower
      // index: segment 3 replaces segment 17 even when found later. The other chunks are scanned
      // in order and pass false, so a tie never displaces an earlier find.
      if (d2[k] < best || (ahead && d2[k] == best && i < bestSegment && bestSegment < segs)) {
        best = d2[k];
        bestDistance = distances[i] + t[k] * segLength[i];
        bestSegment = i;
      }
    }
  };

  const size_t chunkCount = static_cast<size_t>(segs + kChunkSize - 1) / kChunkSize;
  const size_t lanes = chunks.x.size();
  // Room for 256 chunks, or 8192 segments, without allocating; longer paths use the vector.
  float local[256];
  std::vector<float> heap;
  float* gaps = local;
  if (lanes > 256) {
    heap.resize(lanes);
    gaps = heap.data();
  }
  for (size_t c = 0; c < lanes; c += 4) GapsSquared(chunks, c, point, gaps + c);
  size_t nearest = 0;
  // Runs over real chunks only, leaving out the padding. The strict comparison keeps the earliest
  // of equally near chunks.
  for (size_t c = 1; c < chunkCount; ++c) {
    if (gaps[c] < gaps[nearest]) nearest = c;
  }

  // The nearest chunk: its nearest block first, so the bound prunes the other blocks.
  float blockGaps[kBlocksPerChunk];
  GapsSquared(blocks, nearest * kBlocksPerChunk, point, blockGaps);
  size_t closest = 0;
  for (size_t b = 1; b < kBlocksPerChunk; ++b) {
    if (blockGaps[b] < blockGaps[closest]) closest = b;
  }
  scan(nearest * kBlocksPerChunk + closest, true);
  for (size_t b = 0; b < kBlocksPerChunk; ++b) {
    // Equal gaps must be scanned as well, since such a block may hold an equally near segment that
    // comes first.
    if (b != closest && blockGaps[b] <= best) scan(nearest * kBlocksPerChunk + b, true);
  }
  for (size_t c = 0; c < chunkCount; ++c) {
    if (c == nearest || gaps[c] > best) continue;
    GapsSquared(blocks, c * kBlocksPerChunk, point, blockGaps);
    for (size_t b = 0; b < kBlocksPerChunk; ++b) {
      // best shrinks as segments are scanned, so later blocks and chunks are tested against an
      // ever tighter bound.
      if (blockGaps[b] <= best) scan(c * kBlocksPerChunk + b, false);
    }
  }
  // On a closed path the end is the same place as the start, so it is reported as 0; an open path
  // can return its full length.
  if (closed && bestDistance >= length) bestDistance = 0.0f;
  return bestDistance;
}

}  // namespace cw
