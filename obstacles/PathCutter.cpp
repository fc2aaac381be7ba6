#include "obstacles/PathCutter.h"

#include <algorithm>

#include "engine/mesh/Mesh.h"
#include "engine/mesh/MeshHolder.h"
#include "engine/mesh/SliceResult.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/physics/colliders/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "events/GameEvents.h"
#include "track/RoadMeshCreator.h"

CW_REGISTER_COMPONENT(PathCutter)

void PathCutter::Reflect(cw::TypeBuilder<PathCutter>& t) {
  t.Field("plane1Start", &PathCutter::plane1Start)
      .Field("plane1End", &PathCutter::plane1End)
      .Field("plane2Start", &PathCutter::plane2Start)
      .Field("plane2End", &PathCutter::plane2End)
      .Field("trackCrossSection", &PathCutter::trackCrossSection)
      .Field("groundLayerMask", &PathCutter::groundLayerMask);
}

cw::Vec3 PathCutter::CutPlaneNormal(cw::Vec3 startPoint, cw::Vec3 endPoint) {
  cw::Vec3 direction = cw::SafeNormalize(endPoint - startPoint, cw::kRight);
  return glm::cross(cw::Vec3(0.0f, -1.0f, 0.0f), direction);
}

cw::Plane PathCutter::LocalPlane(const cw::Mat4& localToWorld, cw::Vec3 worldPoint, cw::Vec3 worldNormal) {
  // Normals go to local space by the transpose of the local-to-world matrix (exact under scale too).
  cw::Vec3 localNormal = cw::SafeNormalize(cw::Vec3(glm::transpose(localToWorld) * cw::Vec4(worldNormal, 0.0f)));
  cw::Vec3 localPoint = cw::Vec3(glm::inverse(localToWorld) * cw::Vec4(worldPoint, 1.0f));
  return cw::Plane::FromNormalAndPoint(localNormal, localPoint);
}

void PathCutter::SetPlane(const cw::Ref<cw::SceneObject>& startMarker, const cw::Ref<cw::SceneObject>& endMarker) {
  cw::Vec3 s = startMarker ? startMarker->transform.Position() : Owner()->transform.Position();
  cw::Vec3 e = endMarker ? endMarker->transform.Position() : s;
  start = s;
  normalVec = CutPlaneNormal(s, e);
}

cw::Sequence PathCutter::Cut() {
  std::vector<cw::Collider*> found =
      cw::Physics::OverlapBox(Owner()->transform.Position(), kSearchHalfExtents, cw::kIdentity, groundLayerMask);
  // The item's own bridge or plank is ground for the runner, but never track to cut.
  std::erase_if(found, [this](const cw::Collider* c) { return IsInItem(c->Owner()); });
  // Only meshes that have track at the gap: the pieces of an earlier cut close by may lie in the box
  // without reaching the new gap, and cutting them would leave the new gap uncut.
  const GapBounds gap = Bounds();
  std::erase_if(found, [&gap](const cw::Collider* c) { return !c->Owner() || !ReachesInto(*c->Owner(), gap); });
  if (found.size() > 1) {
    // The roads the meshes belong to cut the same stretch out of their boxes.
    std::vector<cw::Ref<RoadMeshCreator>> roads;
    for (const cw::Collider* c : found) {
      RoadMeshCreator* road = nullptr;
      for (const cw::SceneObject* o = c->Owner(); o && !road; o = o->Parent()) road = o->GetComponent<RoadMeshCreator>();
      if (road && std::find(roads.begin(), roads.end(), road) == roads.end()) roads.emplace_back(road);
    }
    // Safe references: the colliders are destroyed and replaced while the cut runs over several frames.
    std::vector<cw::Ref<cw::Collider>> trackMesh(found.begin(), found.end());
    cw::SequenceHandle cut = StartSequence(CutTrackRoutine(std::move(trackMesh)));
    co_await cut;
    std::vector<cw::Plane> region;
    for (int p = 0; p < 4; ++p) region.push_back(cw::Plane::FromNormalAndPoint(gap.normal[p], gap.point[p]));
    for (const cw::Ref<RoadMeshCreator>& road : roads) {
      if (road) road->CutBoxes(region);
    }
    cw::EventChannel<GapCut>::Publish({Owner()->name, Owner()->transform.Position()});
    co_return;
  }
  co_await cw::Wait(0.0f);
  cw::EventChannel<GapRemoved>::Publish({Owner()->name, found.size()});
  cw::SceneObject::Destroy(Owner());
}

bool PathCutter::IsInItem(const cw::SceneObject* obj) const {
  for (const cw::SceneObject* o = obj; o; o = o->Parent()) {
    if (o == Owner()) return true;
  }
  return false;
}

void PathCutter::ReplaceMesh(cw::Mesh& mesh, const cw::SliceResult& result) {
  mesh.Clear();
  mesh.SetVertices(result.vertices);
  mesh.SetTriangles(result.triangles, 0);
  mesh.SetNormals(result.normals);
  mesh.SetUVs(result.uv);
  mesh.RecalculateBounds();
}

void PathCutter::GiveMeshCollider(cw::SceneObject* obj) {
  if (obj) obj->AddComponent<cw::MeshCollider>();
}

void PathCutter::DestroyMeshColliders(cw::SceneObject* obj) {
  if (!obj) return;
  for (cw::MeshCollider* c : obj->GetComponents<cw::MeshCollider>()) cw::Component::Destroy(c);
}

cw::SceneObject* PathCutter::CutStep(cw::SceneObject& obj) {
  slicePlane = LocalPlane(obj.transform.LocalToWorld(), start, normalVec);

  auto* holder = obj.GetComponent<cw::MeshHolder>();
  if (!holder) holder = obj.AddComponent<cw::MeshHolder>();
  std::shared_ptr<cw::Mesh> mesh = holder->OwnMesh();  // this object's own instance, never a shared one

  bool anyPositive = false, anyNegative = false;
  for (const cw::Vec3& v : mesh->vertices) {
    if (slicePlane.SignedDistance(v) >= 0.0f) anyPositive = true;
    else anyNegative = true;
  }
  cw::SliceResult positive, negative;
  if (anyPositive && anyNegative) {
    // Fill off: the cut faces stay open.
    meshSlicer->Slice(*mesh, slicePlane, false);
    positive = meshSlicer->Positive();
    negative = meshSlicer->Negative();
  } else {
    // The plane misses the mesh: it lies whole on one side. Writing the slicer's untouched results
    // (empty, or the previous mesh's pieces) would wipe or duplicate track, so the whole mesh goes to
    // the side it lies on and the other side stays empty.
    cw::SliceResult& whole = anyNegative ? negative : positive;
    whole.vertices = mesh->vertices;
    whole.normals = mesh->normals;
    whole.uv = mesh->uv;
    whole.triangles = mesh->Triangles(0);
  }

  cw::SceneObject* piece = cw::SceneObject::Create(obj.name + "Part");
  piece->layer = obj.layer;
  piece->tag = obj.tag;
  piece->isStatic = obj.isStatic;
  auto* pieceHolder = piece->AddComponent<cw::MeshHolder>();
  piece->transform.SetPose(obj.transform.Position(), obj.transform.Rotation());
  auto* renderer = piece->AddComponent<cw::MeshRenderer>();
  if (auto* source = obj.GetComponent<cw::MeshRenderer>()) renderer->SetSharedMaterial(source->SharedMaterial());
  piece->transform.SetParent(obj.Parent(), true);

  ReplaceMesh(*mesh, positive);
  ReplaceMesh(*pieceHolder->OwnMesh(), negative);
  mesh->MarkChanged();
  return piece;
}

PathCutter::GapBounds PathCutter::Bounds() const {
  auto at = [this](const cw::Ref<cw::SceneObject>& marker) {
    return marker ? marker->transform.Position() : Owner()->transform.Position();
  };
  GapBounds b;
  b.point[0] = at(plane1Start);
  b.normal[0] = CutPlaneNormal(at(plane1Start), at(plane1End));
  b.point[1] = at(plane2Start);
  b.normal[1] = -CutPlaneNormal(at(plane2Start), at(plane2End));
  // Sideways along the first marker line, inwards from each of its ends.
  cw::Vec3 across = at(plane1End) - at(plane1Start);
  across.y = 0.0f;
  across = cw::SafeNormalize(across, cw::kRight);
  b.point[2] = at(plane1Start);
  b.normal[2] = across;
  b.point[3] = at(plane1End);
  b.normal[3] = -across;
  return b;
}

bool PathCutter::ReachesInto(const cw::SceneObject& obj, const GapBounds& gap) {
  const auto* holder = obj.GetComponent<cw::MeshHolder>();
  if (!holder || !holder->sharedMesh) return false;
  const cw::Mesh& mesh = *holder->sharedMesh;
  const cw::Mat4& toWorld = obj.transform.LocalToWorld();
  std::vector<cw::Vec3> world;
  world.reserve(mesh.vertices.size());
  for (const cw::Vec3& v : mesh.vertices) world.push_back(cw::Vec3(toWorld * cw::Vec4(v, 1.0f)));
  const std::vector<uint32_t>& triangles = mesh.Triangles(0);
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    // A triangle wholly outside one bounding plane cannot reach in; one outside none of them does
    // (or comes close enough at a corner to be cut for nothing, which is harmless).
    bool outside = false;
    for (int p = 0; p < 4 && !outside; ++p) {
      outside = true;
      for (int k = 0; k < 3; ++k) {
        const uint32_t index = triangles[t + k];
        if (index >= world.size()) continue;
        if (glm::dot(world[index] - gap.point[p], gap.normal[p]) > 0.0f) outside = false;
      }
    }
    if (!outside) return true;
  }
  return false;
}

void PathCutter::KeepOutside(cw::SceneObject& between, const cw::SceneObject& track, cw::Vec3 point,
                             cw::Vec3 normal) {
  meshSlicer = std::make_unique<cw::MeshSlicer>(kSlicerCapacity);
  start = point;
  normalVec = normal;  // the kept side is the negative one
  cw::SceneObject* outside = CutStep(between);
  const auto* holder = outside->GetComponent<cw::MeshHolder>();
  if (!holder || !holder->sharedMesh || holder->sharedMesh->vertices.empty()) {
    cw::SceneObject::Destroy(outside);
    return;
  }
  outside->name = track.name + "Part";
  GiveMeshCollider(outside);
}

cw::Sequence PathCutter::CutOneRoutine(cw::Ref<cw::SceneObject> obj) {
  if (!obj) co_return;
  const GapBounds gap = Bounds();
  meshSlicer = std::make_unique<cw::MeshSlicer>(kSlicerCapacity);
  SetPlane(plane1Start, plane1End);
  cw::Ref<cw::SceneObject> before = CutStep(*obj);
  co_await cw::Wait(kStepWait);

  GiveMeshCollider(before.Get());
  DestroyMeshColliders(obj.Get());
  co_await cw::Wait(kStepWait);
  if (!obj) co_return;

  meshSlicer = std::make_unique<cw::MeshSlicer>(kSlicerCapacity);
  SetPlane(plane2Start, plane2End);
  cw::Ref<cw::SceneObject> between = CutStep(*obj);
  co_await cw::Wait(kStepWait);

  GiveMeshCollider(obj.Get());
  if (between && obj) {
    // What lies between the planes beyond the ends of the marker lines is other track: it stays.
    KeepOutside(*between, *obj, gap.point[2], gap.normal[2]);
    KeepOutside(*between, *obj, gap.point[3], gap.normal[3]);
    cw::SceneObject::Destroy(between.Get());  // the stretch of the gap itself
  }
  co_await cw::Wait(kStepWait);
}

cw::Sequence PathCutter::CutTrackRoutine(std::vector<cw::Ref<cw::Collider>> trackMesh) {
  std::vector<cw::Ref<cw::SceneObject>> meshes;
  for (const cw::Ref<cw::Collider>& c : trackMesh) {
    if (c && c->Owner()) meshes.emplace_back(c->Owner());
  }
  if (!meshes.empty()) trackMeshSecondSlice = meshes[0];
  if (meshes.size() > 1) trackSideMeshSecondSlice = meshes[1];
  for (const cw::Ref<cw::SceneObject>& m : meshes) {
    cw::SequenceHandle one = StartSequence(CutOneRoutine(m));
    co_await one;
  }
}
