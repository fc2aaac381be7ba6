// The track slab as a row of boxes: each box covers as many rings of the slab (TrackMeshArrays) as
// stay within `tolerance` of its top face and its side faces, and reaches a little past its ends so
// that no seam opens where two boxes meet at an angle. A box against a loose piece is one contact
// test, where the triangle mesh of the same stretch is one per triangle the piece overlaps.
// Plain data; RoadMeshCreator makes the colliders.
#pragma once

#include <vector>

#include "engine/core/Math.h"

struct TrackMeshArrays;

struct TrackBox {
  cw::Vec3 centre{0.0f};
  cw::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // x across the road, y up, z along it
  cw::Vec3 size{0.0f};
};

struct TrackBoxes {
  // `closed` joins the last ring to the first; `thickness` as the slab was built with (above 0).
  static std::vector<TrackBox> Build(const TrackMeshArrays& slab, bool closed, float thickness,
                                     float tolerance = 0.02f, float longest = 24.0f);
};
