/*
 * Removes a stretch of road from both collision and drawing. Apply turns the distance range into
 * one flag per ring, and that single flag list drives the trimming of the boxes and the thinning
 * of the three triangle lists. OnStart tries once and OnUpdate repeats the attempt until the
 * road's top object exists; `applied` then ends the retries, since the ring numbering holds only
 * for index lists that have not been thinned yet.
 */
#include "track/TrackGap.h"

#include <algorithm>
#include <vector>

#include "engine/mesh/Mesh.h"
#include "engine/mesh/MeshHolder.h"
#include "engine/path/PathHolder.h"
#include "engine/scene/SceneObject.h"
#include "track/RoadMeshCreator.h"

CW_REGISTER_COMPONENT(TrackGap)

namespace {
// Drops the triangles of the rings marked in `cut`; each ring owns `perRing` consecutive indices.
void RemoveRings(cw::SceneObject* object, const std::vector<bool>& cut, size_t perRing) {
  if (!object) return;
  auto* holder = object->GetComponent<cw::MeshHolder>();
  if (!holder || !holder->sharedMesh) return;
  cw::Mesh& mesh = *holder->sharedMesh;
  const std::vector<uint32_t>& list = mesh.Triangles(0);
  std::vector<uint32_t> kept;
  kept.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    // With perRing 6, indices 12 to 17 belong to ring 2. Indices past the last flag are kept.
    const size_t ring = i / perRing;
    if (ring < cut.size() && cut[ring]) continue;
    kept.push_back(list[i]);
  }
  mesh.SetTriangles(std::move(kept), 0);
  mesh.RecalculateBounds();
}

// The same stretch out of the road's boxes, between the cross-sections of its first ring and of the
// ring after its last, and no wider than the road and half a unit either side.
void CutBoxes(RoadMeshCreator& roads, const std::vector<bool>& cut) {
  const auto* holder = roads.TopObject()->GetComponent<cw::MeshHolder>();
  if (!holder || !holder->sharedMesh) return;
  const cw::Mesh& mesh = *holder->sharedMesh;
  const size_t rings = mesh.vertices.size() / 8;
  const auto first = std::find(cut.begin(), cut.end(), true);
  if (first == cut.end() || rings == 0 || mesh.normals.size() != mesh.vertices.size()) return;
  const size_t from = static_cast<size_t>(first - cut.begin());
  // The ring that closes the gap. A run reaching the end of a closed path gives cut.size() ==
  // rings, which the modulo wraps to ring 0; on an open path it gives the last ring, which has no
  // triangles of its own.
  const size_t to = (static_cast<size_t>(std::find(first, cut.end(), false) - cut.begin())) % rings;
  auto ring = [&mesh](size_t i, cw::Vec3& left, cw::Vec3& right, cw::Vec3& forward) {
    left = mesh.vertices[8 * i];
    right = mesh.vertices[8 * i + 1];
    forward = cw::SafeNormalize(glm::cross(right - left, mesh.normals[8 * i]), cw::kForward);
  };
  cw::Vec3 left, right, forward, endLeft, endRight, endForward;
  ring(from, left, right, forward);
  ring(to, endLeft, endRight, endForward);
  const cw::Vec3 across = cw::SafeNormalize(right - left, cw::kRight);
  // All four normals point into the gap, because CutBoxes takes out what lies on the positive side
  // of every plane.
  roads.CutBoxes({cw::Plane::FromNormalAndPoint(forward, left), cw::Plane::FromNormalAndPoint(-endForward, endLeft),
                  cw::Plane::FromNormalAndPoint(across, left - 0.5f * across),
                  cw::Plane::FromNormalAndPoint(-across, right + 0.5f * across)});
}
}  // namespace

void TrackGap::OnStart() { Apply(); }

void TrackGap::OnUpdate() {
  if (!applied) Apply();
}

bool TrackGap::Apply() {
  if (applied) return true;
  auto* roads = Owner()->GetComponent<RoadMeshCreator>();
  auto* path = Owner()->GetComponent<cw::PathHolder>();
  if (!roads || !path || !roads->TopObject()) return false;
  const int n = path->VertexCount();
  const int joined = path->IsClosed() ? n : n - 1;
  // An open path with a single vertex has no stretch to cut, so the work counts as done and
  // OnUpdate stops asking.
  if (joined <= 0) {
    applied = true;
    return true;
  }
  const float from = gapStart;
  const float to = gapStart + gapLength;
  std::vector<bool> cut(static_cast<size_t>(joined), false);
  for (int i = 0; i < joined; ++i) {
    const float a = path->Distance(i);
    const float b = i + 1 < n ? path->Distance(i + 1) : path->Length();
    // A ring goes as a whole once its stretch overlaps the gap, while merely touching is not
    // enough: for a gap from 3 to 4, the stretch 2 to 4 is cut and 4 to 6 stays.
    cut[static_cast<size_t>(i)] = b > from && a < to;
  }
  CutBoxes(*roads, cut);
  RemoveRings(roads->TopObject(), cut, 6);
  RemoveRings(roads->UndersideObject(), cut, 6);
  RemoveRings(roads->SideObject(), cut, 12);
  applied = true;
  return true;
}
