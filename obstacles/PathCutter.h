// Cuts a gap into the track under a gap item: two vertical planes, each through a pair of markers laid
// across the track, split the track's surface and side meshes; the stretch between the planes is
// removed, the part before the first plane becomes a separate "...Part" object, and both keep the
// track's layer, tag and static flag with freshly built mesh colliders. The level builder starts Cut()
// right after placing the item and waits for it, then aligns trackCrossSection with the path.
//
// The item's own colliders (its bridge or plank, which are ground for the runner) are never taken for
// track. A plane that misses a mesh leaves that mesh whole on the side it lies on, instead of writing
// the slicer's untouched results into it.
//
// Only the track at the gap goes: every ground mesh found near the item that reaches into the gap is
// cut (pieces of an earlier gap close by are left alone when they do not), and of the stretch between
// the planes only what lies between the ends of the marker lines is removed. A far stretch of a curving
// track that passes between the two planes is kept, as a piece of its own with its own collider.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/mesh/MeshSlicer.h"
#include "engine/mesh/Plane.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace cw {
class Collider;
class Mesh;
struct SliceResult;
}  // namespace cw

class PathCutter : public cw::Component {
  CW_COMPONENT(PathCutter)

 public:
  cw::Ref<cw::SceneObject> plane1Start;
  cw::Ref<cw::SceneObject> plane1End;
  cw::Ref<cw::SceneObject> plane2Start;
  cw::Ref<cw::SceneObject> plane2End;
  cw::Ref<cw::SceneObject> trackCrossSection;
  cw::LayerMask groundLayerMask;

  static constexpr size_t kSlicerCapacity = 256;
  static constexpr float kStepWait = 0.02f;
  static inline const cw::Vec3 kSearchHalfExtents{10.0f, 10.0f, 10.0f};

  // Finds the two track meshes around the item and cuts the gap, or removes the item (one frame later)
  // when there is no track to cut. Start it on this component and wait for its handle.
  cw::Sequence Cut();

  // World normal of the plane through a marker pair: world down x the unit direction start -> end, so
  // markers laid from the runner's left to his right give a normal pointing forward along the track.
  // Coinciding markers fall back to world right, which gives (0, 0, 1).
  static cw::Vec3 CutPlaneNormal(cw::Vec3 start, cw::Vec3 end);
  // The plane in the local space of an object with the given local-to-world matrix.
  static cw::Plane LocalPlane(const cw::Mat4& localToWorld, cw::Vec3 worldPoint, cw::Vec3 worldNormal);

  const cw::SceneObject* TrackMeshSecondSlice() const { return trackMeshSecondSlice.Get(); }
  const cw::SceneObject* TrackSideMeshSecondSlice() const { return trackSideMeshSecondSlice.Get(); }

  static void Reflect(cw::TypeBuilder<PathCutter>& t);

 private:
  cw::Sequence CutTrackRoutine(std::vector<cw::Ref<cw::Collider>> trackMesh);
  // The four planes that bound the gap (first cut, second cut, the ends of the first marker line) and a
  // test of whether a mesh object has a triangle reaching in between them.
  struct GapBounds {
    cw::Vec3 point[4];
    cw::Vec3 normal[4];  // each pointing into the gap
  };
  GapBounds Bounds() const;
  static bool ReachesInto(const cw::SceneObject& obj, const GapBounds& gap);
  // Cuts one track mesh: the piece before the gap and the kept far stretches get colliders, the mesh
  // keeps what lies after the gap.
  cw::Sequence CutOneRoutine(cw::Ref<cw::SceneObject> obj);
  // Keeps the part of `between` beyond the plane (point, normal) as a piece of `track` with its own
  // collider, when there is any.
  void KeepOutside(cw::SceneObject& between, const cw::SceneObject& track, cw::Vec3 point, cw::Vec3 normal);
  // Splits `obj` by the current plane: `obj` keeps the positive side, the returned new piece (named
  // after it with "Part", under the same parent) takes the negative side.
  cw::SceneObject* CutStep(cw::SceneObject& obj);
  bool IsInItem(const cw::SceneObject* obj) const;
  static void ReplaceMesh(cw::Mesh& mesh, const cw::SliceResult& result);
  static void GiveMeshCollider(cw::SceneObject* obj);
  static void DestroyMeshColliders(cw::SceneObject* obj);
  void SetPlane(const cw::Ref<cw::SceneObject>& startMarker, const cw::Ref<cw::SceneObject>& endMarker);

  std::unique_ptr<cw::MeshSlicer> meshSlicer;
  cw::Plane slicePlane;
  cw::Ref<cw::SceneObject> trackMeshSecondSlice;
  cw::Ref<cw::SceneObject> trackSideMeshSecondSlice;
  cw::Vec3 start{0.0f};
  cw::Vec3 normalVec{0.0f, 0.0f, 1.0f};
};
