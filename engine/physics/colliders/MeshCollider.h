// A collider shaped like a mesh (all its triangle lists). On static and
// kinematic objects it is the exact, concave triangle surface; on a dynamic body, or with `convex`
// set, it is the mesh's convex hull. When added or enabled it takes the mesh of the MeshHolder on its
// object; a mesh edited later (its Version changes) is picked up before the next step.
#pragma once

#include <memory>
#include <vector>

#include "engine/mesh/Mesh.h"
#include "engine/physics/colliders/Collider.h"

class btTriangleIndexVertexArray;

namespace cw {

class MeshCollider : public Collider {
  CW_COMPONENT(MeshCollider)
 public:
  MeshCollider();
  ~MeshCollider() override;

  bool convex = false;
  std::shared_ptr<Mesh> sharedMesh;
  // A mesh of more than 26 points collides as the hull of only those farthest out along the 26
  // directions of a cube's faces, edges and corners: contact tests cost in proportion to the corners,
  // and loose debris needs no finer shape (nor the full hull search to find it).
  bool coarseHull = false;
  // A hull collides this far outside its points (Bullet's collision margin).
  static constexpr float kHullMargin = 0.01f;

  static void Reflect(TypeBuilder<MeshCollider>& t);

  void OnEnable() override;
  // Works out the convex hull's corners now (a dynamic body's or a convex collider's shape), so the
  // shape built when the collider first comes into the world costs no hull search. Kept while the mesh
  // and `coarseHull` stay as they are.
  void PrepareHull();

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale, bool dynamic) override;
  Vec3 Center() const override { return Vec3(0.0f); }
  bool ShapeChanged() override;

 private:
  // The triangle data the concave shape points into; it must outlive the shape.
  std::vector<float> points_;
  std::vector<int> indices_;
  std::unique_ptr<btTriangleIndexVertexArray> triangles_;
  // The hull's corners in mesh space, kept while the mesh is unchanged, so a rescale only scales them.
  const std::vector<Vec3>& Hull();
  std::vector<Vec3> hull_;
  std::weak_ptr<Mesh> hullMesh_;
  uint64_t hullVersion_ = 0;
  bool coarseHullBuilt_ = false;
  const Mesh* builtMesh_ = nullptr;
  uint64_t builtVersion_ = 0;
  bool builtConvex_ = false;
  bool builtCoarseHull_ = false;
};

}  // namespace cw
