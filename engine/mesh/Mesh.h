// Triangle mesh data: positions, normals, texture coordinates (channel 0) and one or more triangle
// lists. Front faces wind clockwise as seen from their front, so in our left-handed frame the
// coordinate cross product (b - a) x (c - a) of a triangle points out of its front.
// Meshes are shared by pointer; MeshHolder::OwnMesh gives an object its own copy before editing.
// As content (asset kind "mesh") a mesh is either a primitive with its parameters or explicit arrays;
// see MeshLoad.cpp for the fields.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/mesh/Bounds.h"
#include "engine/scene/Assets.h"

namespace cw {

class Mesh : public Asset {
  CW_ASSET(Mesh, "mesh")
 public:
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Vec2> uv;
  std::vector<std::vector<uint32_t>> submeshes;
  Bounds bounds;

  Mesh() = default;

  // What a mesh file says (see MeshLoad.cpp); a parameter left out takes the primitive's own default.
  struct Source {
    std::string primitive;
    std::vector<float> size;  // [x, y, z] for a box, [x, z] for a plane
    std::optional<float> radius, height;
    std::optional<int32_t> segments, rings, divisions;
    std::vector<Vec2> profile;
    std::vector<Vec3> vertices, normals;
    std::vector<Vec2> uv;
    std::vector<uint32_t> triangles;
    std::vector<std::vector<uint32_t>> submeshes;
    static void Reflect(TypeBuilder<Source>& t);
  };
  static std::shared_ptr<Mesh> Build(const Source& source, bool usable, LoadContext& ctx);

  void Clear();
  void SetVertices(std::vector<Vec3> v);
  void SetNormals(std::vector<Vec3> n);
  void SetUVs(std::vector<Vec2> t);
  // Replaces triangle list `submesh`, growing the list of lists as needed.
  void SetTriangles(std::vector<uint32_t> list, int submesh = 0);
  const std::vector<uint32_t>& Triangles(int submesh = 0) const;
  size_t TriangleCount() const;  // over all lists

  // Area-weighted vertex normals from the triangles of every list.
  void RecalculateNormals();
  void RecalculateBounds();

  // Signed volume enclosed by the triangles (meaningful for closed meshes; positive when they face out).
  double Volume() const;
  // First problem found in the data ("triangle 3 uses vertex 40 of 12"), empty when sound.
  std::string Validate() const;

  // Changes with every edit; call MarkChanged after writing the public vectors directly.
  uint64_t Version() const { return version_; }
  void MarkChanged() { ++version_; }

 private:
  uint64_t version_ = 1;
};

}  // namespace cw
