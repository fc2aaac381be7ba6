// Leaves a stretch of a generated track out: once the RoadMeshCreator on the same object has built its
// meshes, the rings between `gapStart` and `gapStart + gapLength` (distances along the path) lose their
// triangles in all three meshes, and the road's boxes lose the same stretch (RoadMeshCreator::CutBoxes),
// so neither the eye nor the runner's ground test finds anything there.
// Used by test tracks that check falling; playable gaps are cut by the gap items instead.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class TrackGap : public cw::Component {
  CW_COMPONENT(TrackGap)

 public:
  float gapStart = 0.0f;
  float gapLength = 0.0f;

  void OnStart() override;
  void OnUpdate() override;
  bool Applied() const { return applied; }

  // Removes the stretch now; false while the track meshes do not exist yet.
  bool Apply();

  static void Reflect(cw::TypeBuilder<TrackGap>& t) {
    t.Field("gapStart", &TrackGap::gapStart).Field("gapLength", &TrackGap::gapLength);
  }

 private:
  bool applied = false;
};
