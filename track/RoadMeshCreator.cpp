#include "track/RoadMeshCreator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/mesh/Mesh.h"
#include "engine/mesh/MeshHolder.h"
#include "engine/path/PathHolder.h"
#include "engine/physics/colliders/BoxCollider.h"
#include "engine/physics/colliders/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "events/GameState.h"
#include "track/TrackBoxes.h"
#include "track/TrackMeshArrays.h"

CW_REGISTER_COMPONENT(RoadMeshCreator)

void RoadMeshCreator::Reflect(cw::TypeBuilder<RoadMeshCreator>& t) {
  t.Field("roadWidth", &RoadMeshCreator::roadWidth)
      .Field("thickness", &RoadMeshCreator::thickness)
      .Field("flattenSurface", &RoadMeshCreator::flattenSurface)
      .Field("layer", &RoadMeshCreator::layer)
      .Field("roadMaterial", &RoadMeshCreator::roadMaterial)
      .Field("sideMaterial", &RoadMeshCreator::sideMaterial)
      .Field("undersideMaterial", &RoadMeshCreator::undersideMaterial)
      .Field("textureTilingFactor", &RoadMeshCreator::textureTilingFactor)
      .Field("boxTolerance", &RoadMeshCreator::boxTolerance)
      .Field("collideAsBoxes", &RoadMeshCreator::collideAsBoxes)

      .Method("CreateTrack", &RoadMeshCreator::CreateTrack);
}

void RoadMeshCreator::CreateTrack() {
  pathHolder = Owner()->GetComponent<cw::PathHolder>();
  if (!pathHolder) return;
  textureTiling = pathHolder->Length() * textureTilingFactor;
  AssignMeshComponents();
  AssignMaterials();
  CreateRoadMesh();
}

namespace {
// Puts a mesh object at the world origin under `parent` and makes sure it can show a mesh.
void PrepareMeshObject(cw::SceneObject* object, cw::SceneObject* parent, cw::Ref<cw::MeshHolder>& filter,
                       cw::Ref<cw::MeshRenderer>& renderer, std::shared_ptr<cw::Mesh>& mesh) {
  object->transform.SetRotation(cw::kIdentity);
  object->transform.SetPosition(cw::Vec3(0.0f));
  object->transform.SetLocalScale(cw::Vec3(1.0f));
  object->transform.SetParent(parent, true);
  auto* holder = object->GetComponent<cw::MeshHolder>();
  if (!holder) holder = object->AddComponent<cw::MeshHolder>();
  auto* draw = object->GetComponent<cw::MeshRenderer>();
  if (!draw) draw = object->AddComponent<cw::MeshRenderer>();
  renderer = draw;
  filter = holder;
  if (!mesh) mesh = std::make_shared<cw::Mesh>();
  holder->sharedMesh = mesh;
}

void FillMesh(cw::Mesh& mesh, const TrackMeshArrays& arrays, const std::vector<uint32_t>& triangles) {
  mesh.Clear();
  mesh.SetVertices(arrays.vertices);
  mesh.SetUVs(arrays.uv);
  mesh.SetNormals(arrays.normals);
  mesh.SetTriangles(triangles, 0);
  mesh.RecalculateBounds();
}

// As far from the world's origin as a collider may reach (MeshCollider's limit too).
constexpr float kFarthest = 1.0e5f;

// Tag, static flag and layer shared by the three mesh objects.
void MarkGround(cw::SceneObject* object, int layer) {
  object->tag = "Ground";
  object->isStatic = true;
  object->layer = layer;
}
}  // namespace

void RoadMeshCreator::AssignMeshComponents() {
  if (!meshHolder) meshHolder = cw::SceneObject::Create("TrackMesh");
  if (!meshSideHolder) meshSideHolder = cw::SceneObject::Create("TrackMeshSide");
  if (!meshUnderHolder) meshUnderHolder = cw::SceneObject::Create("TrackMeshUnder");
  PrepareMeshObject(meshHolder.Get(), Owner(), meshFilter, meshRenderer, mesh);
  PrepareMeshObject(meshSideHolder.Get(), Owner(), meshSideFilter, meshSideRenderer, meshSide);
  PrepareMeshObject(meshUnderHolder.Get(), Owner(), meshUnderFilter, meshUnderRenderer, meshUnder);
}

void RoadMeshCreator::AssignMaterials() {
  if (!roadMaterial || !sideMaterial || !undersideMaterial) return;
  // The scale is set on the shared material itself: every track using it shows the last tiling.
  meshRenderer->SetSharedMaterial(roadMaterial);
  roadMaterial->SetTextureScale(cw::Vec2(1.0f, textureTiling));
  meshSideRenderer->SetSharedMaterial(sideMaterial);
  meshUnderRenderer->SetSharedMaterial(undersideMaterial);
}

void RoadMeshCreator::CreateRoadMesh() {
  const TrackMeshArrays arrays = TrackMeshArrays::Build(*pathHolder, roadWidth, thickness, flattenSurface);
  FillMesh(*mesh, arrays, arrays.top);
  FillMesh(*meshSide, arrays, arrays.sides);
  FillMesh(*meshUnder, arrays, arrays.underside);

  int groundLayer = layer;
  if (groundLayer < 0 || groundLayer > 31) {
    cw::ContentErrors::Report("RoadMeshCreator on \"" + Owner()->name + "\"", "layer",
                              "layer " + std::to_string(layer) + " is outside 0..31; the track uses layer 0");
    groundLayer = 0;
  }

  cw::SceneObject* topObject = meshHolder.Get();
  MarkGround(topObject, groundLayer);
  MarkGround(meshSideHolder.Get(), groundLayer);
  MarkGround(meshUnderHolder.Get(), groundLayer);
  if (boxHolder) cw::SceneObject::Destroy(boxHolder.Get());
  boxHolder = nullptr;
  cuts.clear();
  auto* topCollider = topObject->AddComponent<cw::MeshCollider>();
  if (GameState::instance && GameState::instance->groundMaterial) {
    topCollider->material = GameState::instance->groundMaterial;
  }
  meshSideHolder->AddComponent<cw::MeshCollider>();
}

void RoadMeshCreator::CollideAsBoxes() {
  if (boxHolder || !meshHolder || !pathHolder || !mesh) return;
  // The boxes are the whole slab, its sides too, and stand for every mesh of it, the pieces of a cut
  // (siblings of the top under this object) with them.
  for (cw::SceneObject* child : Owner()->Children()) {
    for (cw::MeshCollider* c : child->GetComponents<cw::MeshCollider>()) c->SetEnabled(false);
  }
  MakeBoxes();
}

void RoadMeshCreator::CutBoxes(std::vector<cw::Plane> region) {
  if (region.empty()) return;
  cuts.push_back(std::move(region));
  if (!boxHolder) return;
  cw::SceneObject::Destroy(boxHolder.Get());
  boxHolder = nullptr;
  MakeBoxes();
}

void RoadMeshCreator::MakeBoxes() {
  cw::SceneObject* top = meshHolder.Get();
  const int groundLayer = top->layer;
  const TrackMeshArrays arrays = TrackMeshArrays::Build(*pathHolder, roadWidth, thickness, flattenSurface);
  std::vector<TrackPiece> pieces =
      TrackBoxes::Pieces(TrackBoxes::Build(arrays, pathHolder->IsClosed(), std::fabs(thickness), boxTolerance > 0.001f ? boxTolerance : 0.001f));
  for (const std::vector<cw::Plane>& region : cuts) pieces = TrackBoxes::CutOut(pieces, region);

  cw::SceneObject* holder = cw::SceneObject::Create("TrackBoxes", top);
  boxHolder = holder;
  MarkGround(holder, groundLayer);
  // The road is the game's ground surface.
  const std::shared_ptr<cw::PhysicsMaterial> ground = GameState::instance ? GameState::instance->groundMaterial : nullptr;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const TrackBox& b = pieces[i].box;
    // Out where the mesh collider refuses a shape (a path gone wild) the physics world has no place
    // for a box either; the mesh's warning has named the track.
    const float reach = glm::length(b.centre) + glm::length(b.size);
    if (!(reach <= kFarthest)) continue;
    cw::SceneObject* o = cw::SceneObject::Create("TrackBox " + std::to_string(i), holder);
    MarkGround(o, groundLayer);
    o->transform.SetPose(b.centre, b.rotation);
    if (pieces[i].IsBox()) {
      auto* box = o->AddComponent<cw::BoxCollider>();
      box->size = b.size;
      if (ground) box->material = ground;
      continue;
    }
    // A box a gap trimmed collides as the hull of its corners. A hull's surface lies its margin
    // outside its points, so the points lie that far inside the trimmed box (unless that leaves none).
    std::vector<cw::Vec3> corners = TrackBoxes::Corners(pieces[i], cw::MeshCollider::kHullMargin);
    if (corners.empty()) corners = TrackBoxes::Corners(pieces[i]);
    auto shape = std::make_shared<cw::Mesh>();
    shape->SetVertices(std::move(corners));
    auto* hull = o->AddComponent<cw::MeshCollider>();
    hull->convex = true;
    hull->sharedMesh = shape;
    hull->PrepareHull();
    if (ground) hull->material = ground;
  }
}
