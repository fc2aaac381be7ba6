#include "obstacles/PathCutter.h"

#include "engine/core/Trace.h"
#include "engine/mesh/Mesh.h"
#include "engine/mesh/MeshHolder.h"
#include "engine/mesh/SliceResult.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/physics/colliders/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"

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
  if (found.size() > 1) {
    // Safe references: the colliders are destroyed and replaced while the cut runs over several frames.
    std::vector<cw::Ref<cw::Collider>> trackMesh(found.begin(), found.end());
    cw::SequenceHandle cut = StartSequence(CutTrackRoutine(std::move(trackMesh)));
    co_await cut;
    cw::Vec3 at = Owner()->transform.Position();
    cw::Trace::Write("gap_cut", {{"item", Owner()->name}, {"at", {at.x, at.y, at.z}}});
    co_return;
  }
  co_await cw::Wait(0.0f);
  cw::Trace::Write("gap_removed", {{"item", Owner()->name}, {"groundFound", found.size()}});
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
  mesh.RecalculateTangents();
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

cw::Sequence PathCutter::CutTrackRoutine(std::vector<cw::Ref<cw::Collider>> trackMesh) {
  if (trackMesh.size() < 2 || !trackMesh[0] || !trackMesh[1]) co_return;
  cw::Ref<cw::SceneObject> o1 = trackMesh[0]->Owner();
  cw::Ref<cw::SceneObject> o2 = trackMesh[1]->Owner();

  meshSlicer = std::make_unique<cw::MeshSlicer>(kSlicerCapacity);
  SetPlane(plane1Start, plane1End);
  cw::Ref<cw::SceneObject> p1 = o1 ? CutStep(*o1) : nullptr;
  co_await cw::Wait(kStepWait);

  GiveMeshCollider(p1.Get());
  DestroyMeshColliders(o1.Get());
  co_await cw::Wait(kStepWait);

  GiveMeshCollider(o1.Get());
  trackMeshSecondSlice = o1;
  cw::Ref<cw::SceneObject> p2 = o2 ? CutStep(*o2) : nullptr;
  co_await cw::Wait(kStepWait);

  GiveMeshCollider(p2.Get());
  DestroyMeshColliders(o2.Get());
  co_await cw::Wait(kStepWait);

  GiveMeshCollider(o2.Get());
  trackSideMeshSecondSlice = o2;
  meshSlicer = std::make_unique<cw::MeshSlicer>(kSlicerCapacity);
  SetPlane(plane2Start, plane2End);
  cw::Ref<cw::SceneObject> p3 = o1 ? CutStep(*o1) : nullptr;
  co_await cw::Wait(kStepWait);

  if (p3) cw::SceneObject::Destroy(p3.Get());  // the stretch of the gap itself
  DestroyMeshColliders(o1.Get());
  co_await cw::Wait(kStepWait);

  GiveMeshCollider(o1.Get());
  cw::Ref<cw::SceneObject> p4 = o2 ? CutStep(*o2) : nullptr;
  co_await cw::Wait(kStepWait);

  if (p4) cw::SceneObject::Destroy(p4.Get());
  DestroyMeshColliders(o2.Get());
  co_await cw::Wait(kStepWait);

  GiveMeshCollider(o2.Get());
}
