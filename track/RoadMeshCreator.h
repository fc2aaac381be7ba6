// Builds the track meshes along the path of the PathHolder on the same object: the top surface, the two
// side walls and the underside, each on its own child object ("TrackMesh", "TrackMeshSide",
// "TrackMeshUnder") at the world origin, with its renderer and material; the top and the sides get mesh
// colliders (CollideAsBoxes swaps them for a row of boxes). All three are tagged "Ground", static
// and on `layer`. The geometry itself is made by TrackMeshArrays (and TrackBoxes).
#pragma once

#include <memory>
#include <vector>

#include "engine/mesh/Plane.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace cw {
class Material;
class Mesh;
class MeshHolder;
class MeshRenderer;
class PathHolder;
}  // namespace cw

class RoadMeshCreator : public cw::Component {
  CW_COMPONENT(RoadMeshCreator)

 public:
  float roadWidth = 0.4f;  // half the width; its absolute value is used
  float thickness = 0.15f;
  bool flattenSurface = false;
  int32_t layer = 0;
  std::shared_ptr<cw::Material> roadMaterial;
  std::shared_ptr<cw::Material> sideMaterial;
  std::shared_ptr<cw::Material> undersideMaterial;
  float textureTilingFactor = 0.1f;  // top texture repeats per unit of path length
  // As boxes (CollideAsBoxes), the boxes meet the slab's corners within this at every ring.
  float boxTolerance = 0.02f;
  // The level builder switches the road to boxes once the gaps are cut (CollideAsBoxes).
  bool collideAsBoxes = false;

  // Builds (or rebuilds) the three meshes from the path holder on this object.
  void CreateTrack();
  // From now on the road collides as a row of static boxes (TrackBoxes, on the children of
  // "TrackBoxes" under the top object) instead of its triangle meshes, those of the pieces a gap cut
  // made of them too: one contact test per box a loose piece touches instead of one per triangle. The
  // boxes follow the mesh within 2 cm, so this is for a road that bends gently. The gaps cut so far
  // (CutBoxes) are cut out of the boxes. A later CreateTrack goes back to the whole mesh.
  void CollideAsBoxes();
  bool CollidesAsBoxes() const { return static_cast<bool>(boxHolder); }
  // A gap: what lies on the positive side of every plane of `region` (world space) is taken out of
  // the boxes, now if the road already collides as boxes, else when it comes to. PathCutter calls it
  // where it cuts the meshes.
  void CutBoxes(std::vector<cw::Plane> region);

  cw::SceneObject* TopObject() const { return meshHolder.Get(); }
  cw::SceneObject* SideObject() const { return meshSideHolder.Get(); }
  cw::SceneObject* UndersideObject() const { return meshUnderHolder.Get(); }
  float TextureTiling() const { return textureTiling; }

  static void Reflect(cw::TypeBuilder<RoadMeshCreator>& t);

 private:
  void AssignMeshComponents();
  void AssignMaterials();
  void CreateRoadMesh();
  void MakeBoxes();

  float textureTiling = 0.0f;
  cw::Ref<cw::SceneObject> meshHolder;
  cw::Ref<cw::SceneObject> meshUnderHolder;
  cw::Ref<cw::SceneObject> meshSideHolder;
  cw::Ref<cw::MeshHolder> meshFilter;
  cw::Ref<cw::MeshRenderer> meshRenderer;
  std::shared_ptr<cw::Mesh> mesh;
  cw::Ref<cw::MeshHolder> meshUnderFilter;
  cw::Ref<cw::MeshRenderer> meshUnderRenderer;
  std::shared_ptr<cw::Mesh> meshUnder;
  cw::Ref<cw::MeshHolder> meshSideFilter;
  cw::Ref<cw::MeshRenderer> meshSideRenderer;
  std::shared_ptr<cw::Mesh> meshSide;
  cw::Ref<cw::PathHolder> pathHolder;
  cw::Ref<cw::SceneObject> boxHolder;
  std::vector<std::vector<cw::Plane>> cuts;
};
