#include "track/RoadMeshCreator.h"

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
  auto* topCollider = topObject->AddComponent<cw::MeshCollider>();
  if (GameState::instance && GameState::instance->groundMaterial) {
    topCollider->material = GameState::instance->groundMaterial;
  }
  meshSideHolder->AddComponent<cw::MeshCollider>();
}

void RoadMeshCreator::CollideAsBoxes() {
  if (boxHolder || !meshHolder || !pathHolder || !mesh) return;
  cw::SceneObject* top = meshHolder.Get();
  const int groundLayer = top->layer;
  const TrackMeshArrays arrays = TrackMeshArrays::Build(*pathHolder, roadWidth, thickness, flattenSurface);
  // The boxes are the whole slab, its sides too.
  for (cw::MeshCollider* c : top->GetComponents<cw::MeshCollider>()) c->SetEnabled(false);
  if (meshSideHolder) {
    for (cw::MeshCollider* c : meshSideHolder->GetComponents<cw::MeshCollider>()) c->SetEnabled(false);
  }
  cw::SceneObject* holder = cw::SceneObject::Create("TrackBoxes", meshHolder.Get());
  boxHolder = holder;
  MarkGround(holder, groundLayer);
  const bool closed = pathHolder->IsClosed();
  const std::vector<TrackBox> boxes = TrackBoxes::Build(arrays, closed, std::fabs(thickness));
  for (size_t i = 0; i < boxes.size(); ++i) {
    cw::SceneObject* o = cw::SceneObject::Create("TrackBox " + std::to_string(i), holder);
    MarkGround(o, groundLayer);
    o->transform.SetPose(boxes[i].centre, boxes[i].rotation);
    auto* box = o->AddComponent<cw::BoxCollider>();
    box->size = boxes[i].size;
    // The top face is the road, and the road is the game's ground surface.
    if (GameState::instance && GameState::instance->groundMaterial) box->material = GameState::instance->groundMaterial;
  }
}
