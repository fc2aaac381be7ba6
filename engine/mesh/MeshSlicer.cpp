/*
 * Cuts triangle list 0 of a mesh by a plane into a positive and a negative side, each with its own
 * vertices. Slice sorts the vertices by signed distance, passes whole triangles on and splits the
 * crossing ones, noting a segment for each real split. Cap then turns those segments into a filled
 * face on each side. The index maps, edge cache and segments belong to one Slice call and are
 * reset by the next that gets past its early return.
 */
#include "engine/mesh/MeshSlicer.h"

#include <cmath>

namespace cw {

void SliceResult::WriteTo(Mesh& mesh) const {
  mesh.Clear();
  mesh.vertices = vertices;
  mesh.normals = normals;
  mesh.uv = uv;
  mesh.submeshes.assign(1, triangles);
  // This also raises the version, which the direct writes above do not.
  mesh.RecalculateBounds();
}

// `capacity` is a starting size, not a limit: the buffers grow with larger meshes and keep their
// memory between cuts.
MeshSlicer::MeshSlicer(size_t capacity) {
  positive_.Reserve(capacity, capacity * 3);
  negative_.Reserve(capacity, capacity * 3);
  distance_.reserve(capacity);
  positiveIndex_.reserve(capacity);
  negativeIndex_.reserve(capacity);
  edgeCache_.reserve(capacity);
  segments_.reserve(capacity);
}

// Copies a vertex to one side on first use and returns the same index afterwards, so triangles
// that shared it still do. Missing normals or uv are filled with zeros to keep the three arrays
// equally long, since one index serves them all.
uint32_t MeshSlicer::MapVertex(const Mesh& mesh, uint32_t i, bool toPositive) {
  std::vector<int32_t>& map = toPositive ? positiveIndex_ : negativeIndex_;
  if (map[i] >= 0) return static_cast<uint32_t>(map[i]);
  SliceResult& r = toPositive ? positive_ : negative_;
  const uint32_t index = static_cast<uint32_t>(r.vertices.size());
  r.vertices.push_back(mesh.vertices[i]);
  r.normals.push_back(hasNormals_ ? mesh.normals[i] : Vec3(0.0f));
  r.uv.push_back(hasUv_ ? mesh.uv[i] : Vec2(0.0f));
  map[i] = static_cast<int32_t>(index);
  return index;
}

// The point where edge (a, b) meets the plane, added once to each side. A vertex lying exactly on the
// plane is that point itself, so cuts through vertices add no duplicates.
void MeshSlicer::EdgePoint(const Mesh& mesh, uint32_t a, uint32_t b, uint32_t& pos, uint32_t& neg) {
  for (uint32_t v : {a, b}) {
    if (distance_[v] == 0.0f) {
      pos = MapVertex(mesh, v, true);
      neg = MapVertex(mesh, v, false);
      return;
    }
  }
  // Neighbouring triangles walk a shared edge in opposite directions. Ordering the ends gives (7,
  // 3) and (3, 7) the same key and the same point, so no crack opens between them.
  const uint32_t lo = a < b ? a : b, hi = a < b ? b : a;
  const uint64_t key = (static_cast<uint64_t>(lo) << 32) | hi;
  auto it = edgeCache_.find(key);
  if (it != edgeCache_.end()) {
    pos = static_cast<uint32_t>(it->second >> 32);
    neg = static_cast<uint32_t>(it->second & 0xffffffffu);
    return;
  }
  // The ends have opposite signs and neither is zero here, so the divisor cannot be zero.
  // Distances 3 and -1 give t = 0.75, three quarters of the way from `lo` to `hi`.
  const float t = distance_[lo] / (distance_[lo] - distance_[hi]);
  const Vec3 p = glm::mix(mesh.vertices[lo], mesh.vertices[hi], t);
  const Vec3 n = hasNormals_ ? SafeNormalize(glm::mix(mesh.normals[lo], mesh.normals[hi], t), Vec3(0.0f)) : Vec3(0.0f);
  const Vec2 u = hasUv_ ? glm::mix(mesh.uv[lo], mesh.uv[hi], t) : Vec2(0.0f);
  for (SliceResult* r : {&positive_, &negative_}) {
    r->vertices.push_back(p);
    r->normals.push_back(n);
    r->uv.push_back(u);
  }
  pos = static_cast<uint32_t>(positive_.vertices.size() - 1);
  neg = static_cast<uint32_t>(negative_.vertices.size() - 1);
  edgeCache_.emplace(key, (static_cast<uint64_t>(pos) << 32) | neg);
}

namespace {

// Appends a polygon of up to five corners as a fan, dropping repeated corners first.
// Returns whether any triangle was added.
bool EmitPolygon(std::vector<uint32_t>& out, const uint32_t* poly, int count) {
  uint32_t clean[5];
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (n == 0 || clean[n - 1] != poly[i]) clean[n++] = poly[i];
  while (n > 1 && clean[n - 1] == clean[0]) --n;
  // Corners repeat when a vertex lies on the plane. With v0 on it and v1, v2 below, the positive
  // polygon is v0 three times and adds nothing, while the negative one reduces to the whole
  // triangle.
  if (n < 3) return false;
  for (int i = 1; i + 1 < n; ++i) {
    out.push_back(clean[0]);
    out.push_back(clean[i]);
    out.push_back(clean[i + 1]);
  }
  return true;
}

}  // namespace

bool MeshSlicer::Slice(const Mesh& mesh, const Plane& plane, bool fill) {
  const size_t count = mesh.vertices.size();
  const std::vector<uint32_t>& tris = mesh.Triangles(0);
  distance_.resize(count);
  bool anyPositive = false, anyNegative = false;
  for (size_t i = 0; i < count; ++i) {
    const float d = plane.SignedDistance(mesh.vertices[i]);
    distance_[i] = d;
    // Zero counts as positive, so each vertex has exactly one side. A mesh that only touches the
    // plane from the positive side is therefore not cut.
    if (d >= 0.0f)
      anyPositive = true;
    else
      anyNegative = true;
  }
  // Returning before the buffers are cleared leaves the previous cut's results in place, so they
  // say nothing about this mesh.
  if (!anyPositive || !anyNegative) return false;

  plane_ = plane;
  hasNormals_ = mesh.normals.size() == count;
  hasUv_ = mesh.uv.size() == count;
  positive_.Clear();
  negative_.Clear();
  positiveIndex_.assign(count, -1);
  negativeIndex_.assign(count, -1);
  edgeCache_.clear();
  segments_.clear();

  bool cut = false;
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    const uint32_t v[3] = {tris[t], tris[t + 1], tris[t + 2]};
    if (v[0] >= count || v[1] >= count || v[2] >= count) continue;  // a broken index is skipped, not read
    const bool side[3] = {distance_[v[0]] >= 0.0f, distance_[v[1]] >= 0.0f, distance_[v[2]] >= 0.0f};
    if (side[0] == side[1] && side[1] == side[2]) {
      SliceResult& r = side[0] ? positive_ : negative_;
      for (uint32_t i : v) r.triangles.push_back(MapVertex(mesh, i, side[0]));
      continue;
    }
    // Walk the edges in winding order; the positive part leaves the plane at `exit` and comes back at `enter`.
    uint32_t posPoly[5], negPoly[5];
    int np = 0, nn = 0;
    Segment seg{};
    // With v0 positive and v1, v2 negative, the positive polygon becomes v0, P01, P20 and the
    // negative one P01, v1, v2, P20. P01 is the exit and P20 the enter point.
    for (int e = 0; e < 3; ++e) {
      const uint32_t a = v[e], b = v[(e + 1) % 3];
      const bool sa = side[e], sb = side[(e + 1) % 3];
      if (sa)
        posPoly[np++] = MapVertex(mesh, a, true);
      else
        negPoly[nn++] = MapVertex(mesh, a, false);
      if (sa != sb) {
        uint32_t ip, in;
        EdgePoint(mesh, a, b, ip, in);
        posPoly[np++] = ip;
        negPoly[nn++] = in;
        if (sa) {
          seg.exitPos = ip;
          seg.exitNeg = in;
        } else {
          seg.enterPos = ip;
          seg.enterNeg = in;
        }
      }
    }
    const bool p = EmitPolygon(positive_.triangles, posPoly, np);
    const bool n = EmitPolygon(negative_.triangles, negPoly, nn);
    // Only a triangle that leaves area on both sides counts as cut; one that merely touches the
    // plane adds no segment.
    if (p && n) {
      cut = true;
      if (seg.exitPos != seg.enterPos) segments_.push_back(seg);
    }
  }
  if (fill && !segments_.empty()) {
    // The positive part lies on the side the normal points to, so its cap must face against the
    // normal to look outward. Capping waits for the whole loop because the centre needs all
    // segments.
    Cap(positive_, true, -plane.normal);
    Cap(negative_, false, plane.normal);
  }
  return cut;
}

// Joins each segment to a common centre as one triangle, so the segments need no sorting into a
// loop first.
void MeshSlicer::Cap(SliceResult& side, bool positiveSide, Vec3 capNormal) {
  // Cap corners get their own vertices: same positions as the cut, but the cap's flat normal.
  capIndex_.assign(side.vertices.size(), -1);
  // Crossing with an axis almost parallel to the normal would give a vector near zero, so a normal
  // such as (0,1,0) uses kRight instead of kUp.
  const Vec3 axisU = SafeNormalize(glm::cross(std::fabs(capNormal.y) < 0.9f ? kUp : kRight, capNormal), kRight);
  const Vec3 axisV = glm::cross(capNormal, axisU);
  Vec3 centre(0.0f);
  for (const Segment& s : segments_) {
    uint32_t a = positiveSide ? s.exitPos : s.exitNeg, b = positiveSide ? s.enterPos : s.enterNeg;
    centre += side.vertices[a] + side.vertices[b];
  }
  // Slice calls this only with at least one segment, which keeps the divisor above zero.
  centre /= static_cast<float>(segments_.size() * 2);
  auto capVertex = [&](uint32_t i) {
    // `capIndex_` was sized before any cap vertex was added, so `i` must be an index from the cut,
    // not one returned here.
    if (capIndex_[i] >= 0) return static_cast<uint32_t>(capIndex_[i]);
    const Vec3 p = side.vertices[i];
    const uint32_t index = static_cast<uint32_t>(side.vertices.size());
    side.vertices.push_back(p);
    side.normals.push_back(capNormal);
    side.uv.emplace_back(glm::dot(p, axisU), glm::dot(p, axisV));
    capIndex_[i] = static_cast<int32_t>(index);
    return index;
  };
  const uint32_t c = static_cast<uint32_t>(side.vertices.size());
  side.vertices.push_back(centre);
  side.normals.push_back(capNormal);
  side.uv.emplace_back(glm::dot(centre, axisU), glm::dot(centre, axisV));
  for (const Segment& s : segments_) {
    // The positive side's boundary runs exit -> enter, so its cap runs enter -> exit; the negative
    // side's boundary runs the other way round.
    if (positiveSide) {
      uint32_t p = capVertex(s.exitPos), q = capVertex(s.enterPos);
      side.triangles.insert(side.triangles.end(), {c, q, p});
    } else {
      uint32_t p = capVertex(s.exitNeg), q = capVertex(s.enterNeg);
      side.triangles.insert(side.triangles.end(), {c, p, q});
    }
  }
}

}  // namespace cw
