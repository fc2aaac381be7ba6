/*
 * Breaks a mesh up by cutting the piece with the largest box in two, again and again, so n pieces
 * take n - 1 successful cuts. Only triangle list 0 of the source takes part, and the source itself
 * is left untouched. The slicer reuses its two result buffers on the next cut, so both halves are
 * copied into meshes of their own first.
 */
#include "engine/mesh/MeshFracture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"

namespace cw {

namespace {

constexpr int kTriesPerCut = 8;

float BoxVolume(const Mesh& m) {
  const Vec3 s = m.bounds.Size();
  // The floor keeps flat boxes comparable: 2 x 2 x 0 counts as 4e-6 instead of 0.
  return std::max(s.x, 1e-6f) * std::max(s.y, 1e-6f) * std::max(s.z, 1e-6f);
}

Vec3 RandomDirection() {
  // Rejection sampling inside the unit ball gives a uniform direction.
  for (int i = 0; i < 16; ++i) {
    Vec3 v(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f));
    float l2 = glm::dot(v, v);
    // Points beyond length 1 would favour the cube's corners, and very short ones would divide by
    // almost nothing.
    if (l2 > 1e-4f && l2 <= 1.0f) return v / std::sqrt(l2);
  }
  return kUp;
}

std::shared_ptr<Mesh> ToMesh(const SliceResult& r) {
  auto m = std::make_shared<Mesh>();
  r.WriteTo(*m);
  return m;
}

}  // namespace

std::vector<std::shared_ptr<Mesh>> MeshFracture::Split(const Mesh& source, int pieces) {
  std::vector<std::shared_ptr<Mesh>> out;
  if (source.vertices.empty() || source.Triangles(0).empty()) return out;
  auto first = std::make_shared<Mesh>();
  first->vertices = source.vertices;
  first->normals = source.normals;
  first->uv = source.uv;
  first->submeshes.assign(1, source.Triangles(0));
  first->RecalculateBounds();
  out.push_back(first);
  pieces = std::max(pieces, 1);

  while (static_cast<int>(out.size()) < pieces) {
    auto largest = std::max_element(out.begin(), out.end(), [](const auto& a, const auto& b) {
      return BoxVolume(*a) < BoxVolume(*b);
    });
    const Mesh& piece = **largest;
    bool done = false;
    for (int attempt = 0; attempt < kTriesPerCut && !done; ++attempt) {
      // A point within the middle half of the piece's box keeps pieces of similar size.
      const Vec3 e = piece.bounds.extents * 0.5f;
      const Vec3 point = piece.bounds.center + Vec3(Random::Range(-e.x, e.x), Random::Range(-e.y, e.y),
                                                    Random::Range(-e.z, e.z));
      if (!slicer_.Slice(piece, Plane::FromNormalAndPoint(RandomDirection(), point), true)) continue;
      if (slicer_.Positive().triangles.empty() || slicer_.Negative().triangles.empty()) continue;
      auto a = ToMesh(slicer_.Positive());
      auto b = ToMesh(slicer_.Negative());
      *largest = a;
      // This can reallocate `out` and so invalidate `largest`, and the assignment before it may
      // have freed the mesh behind `piece`. Neither may be used from here on; `done` ends the
      // loop.
      out.push_back(b);
      done = true;
    }
    // Smaller pieces are not tried once the largest resists every attempt, so the result can hold
    // fewer than asked.
    if (!done) break;
  }
  return out;
}

}  // namespace cw
