/*
 * Edits, measures and checks triangle data held in parallel vertex arrays plus index lists. Every
 * edit ends by raising the version, so holders of derived data can notice it. The setters leave
 * normals and bounds as they were, so a caller that moves vertices has to recalculate both.
 * RecalculateNormals and Volume skip triangles with out-of-range indices, whereas Validate reports
 * them.
 */
#include "engine/mesh/Mesh.h"

#include <cmath>

namespace cw {

void Mesh::Clear() {
  vertices.clear();
  normals.clear();
  uv.clear();
  submeshes.clear();
  bounds = {};
  MarkChanged();
}

void Mesh::SetVertices(std::vector<Vec3> v) {
  vertices = std::move(v);
  MarkChanged();
}

void Mesh::SetNormals(std::vector<Vec3> n) {
  normals = std::move(n);
  MarkChanged();
}

void Mesh::SetUVs(std::vector<Vec2> t) {
  uv = std::move(t);
  MarkChanged();
}

void Mesh::SetTriangles(std::vector<uint32_t> list, int submesh) {
  if (submesh < 0) submesh = 0;
  // Lists skipped over stay empty: setting list 2 on a mesh with one list also creates an empty
  // list 1.
  if (submeshes.size() <= static_cast<size_t>(submesh)) submeshes.resize(submesh + 1);
  submeshes[submesh] = std::move(list);
  MarkChanged();
}

const std::vector<uint32_t>& Mesh::Triangles(int submesh) const {
  // The function returns a reference, so an index out of range needs an empty list that outlives
  // the call.
  static const std::vector<uint32_t> kEmpty;
  if (submesh < 0 || static_cast<size_t>(submesh) >= submeshes.size()) return kEmpty;
  return submeshes[submesh];
}

size_t Mesh::TriangleCount() const {
  size_t n = 0;
  for (const auto& list : submeshes) n += list.size() / 3;
  return n;
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vec3(0.0f));
  const uint32_t count = static_cast<uint32_t>(vertices.size());
  for (const auto& list : submeshes) {
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
      uint32_t a = list[t], b = list[t + 1], c = list[t + 2];
      if (a >= count || b >= count || c >= count) continue;
      // Unnormalised: its length is twice the area, which weights larger faces more.
      Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
      normals[a] += n;
      normals[b] += n;
      normals[c] += n;
    }
  }
  // A vertex that no triangle uses still has a zero sum here, so kUp is passed as the fallback
  // direction.
  for (auto& n : normals) n = SafeNormalize(n, kUp);
  MarkChanged();
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = {};
  } else {
    // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    Vec3 lo = vertices[0], hi = vertices[0];
    for (const Vec3& v : vertices) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    bounds = Bounds::FromMinMax(lo, hi);
  }
  MarkChanged();
}

double Mesh::Volume() const {
  double sum = 0.0;
  const uint32_t count = static_cast<uint32_t>(vertices.size());
  for (const auto& list : submeshes) {
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
      uint32_t a = list[t], b = list[t + 1], c = list[t + 2];
      if (a >= count || b >= count || c >= count) continue;
      glm::dvec3 pa(vertices[a]), pb(vertices[b]), pc(vertices[c]);
      // Six times the signed volume of the tetrahedron from the origin to this triangle; over a
      // closed mesh the parts outside cancel. For a = (1,0,0), b = (0,1,0), c = (0,0,1) the term
      // is 1, giving 1/6 after the division.
      sum += glm::dot(pa, glm::cross(pb, pc));
    }
  }
  return sum / 6.0;
}

// Mesh::Build picks the field to blame from the start of this text, so messages must go on
// beginning with "normals" or "uv" where they do now. Empty normals or uv count as absent and
// pass.
std::string Mesh::Validate() const {
  const size_t count = vertices.size();
  if (!normals.empty() && normals.size() != count)
    return "normals has " + std::to_string(normals.size()) + " entries for " + std::to_string(count) + " vertices";
  if (!uv.empty() && uv.size() != count)
    return "uv has " + std::to_string(uv.size()) + " entries for " + std::to_string(count) + " vertices";
  for (size_t s = 0; s < submeshes.size(); ++s) {
    const auto& list = submeshes[s];
    if (list.size() % 3 != 0)
      return "triangle list " + std::to_string(s) + " has " + std::to_string(list.size()) +
             " indices, not a multiple of 3";
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] >= count)
        return "triangle list " + std::to_string(s) + " index " + std::to_string(i) + " uses vertex " +
               std::to_string(list[i]) + " of " + std::to_string(count);
  }
  return {};
}

}  // namespace cw
