#include "track/TrackGap.h"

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
    const size_t ring = i / perRing;
    if (ring < cut.size() && cut[ring]) continue;
    kept.push_back(list[i]);
  }
  mesh.SetTriangles(std::move(kept), 0);
  mesh.RecalculateBounds();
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
    cut[static_cast<size_t>(i)] = b > from && a < to;
  }
  RemoveRings(roads->TopObject(), cut, 6);
  RemoveRings(roads->UndersideObject(), cut, 6);
  RemoveRings(roads->SideObject(), cut, 12);
  applied = true;
  return true;
}
