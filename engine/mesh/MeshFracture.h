// Cuts a closed mesh into closed pieces by repeated random plane slices with filled cuts: each round
// splits the largest remaining piece through a point near its middle. Draws from the shared Random.
#pragma once

#include <memory>
#include <vector>

#include "engine/mesh/Mesh.h"
#include "engine/mesh/MeshSlicer.h"

namespace cw {

class MeshFracture {
 public:
  explicit MeshFracture(size_t capacity = 1024) : slicer_(capacity) {}

  // Up to `pieces` meshes in the source's space (fewer only when the mesh cannot be cut further, e.g.
  // it is empty or flat). Each piece has one triangle list, normals, uv and bounds.
  std::vector<std::shared_ptr<Mesh>> Split(const Mesh& source, int pieces);

 private:
  MeshSlicer slicer_;
};

}  // namespace cw
