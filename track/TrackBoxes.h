// The track slab as a row of boxes: each box covers as many rings of the slab (TrackMeshArrays) as
// stay within `tolerance` of its top face and its side faces, and reaches a little past its ends so
// that no seam opens where two boxes meet at an angle. A box against a loose piece is one contact
// test, where the triangle mesh of the same stretch is one per triangle the piece overlaps.
// A gap cut into the track takes its stretch out of the boxes too (CutOut): a box reaching into it is
// trimmed by the gap's planes, so the road's collision ends exactly where its drawn mesh does.
// Plain data; RoadMeshCreator makes the colliders.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/mesh/Plane.h"

struct TrackMeshArrays;

struct TrackBox {
  cw::Vec3 centre{0.0f};
  cw::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // x across the road, y up, z along it
  cw::Vec3 size{0.0f};
};

// A stretch of the slab's collision: a whole box, or the part of a box on the positive side of every
// plane of `keep` (world space), where a gap cut it.
struct TrackPiece {
  TrackBox box;
  std::vector<cw::Plane> keep;
  bool IsBox() const { return keep.empty(); }
};

struct TrackBoxes {
  // `closed` joins the last ring to the first; `thickness` as the slab was built with (above 0).
  static std::vector<TrackBox> Build(const TrackMeshArrays& slab, bool closed, float thickness,
                                     float tolerance = 0.02f, float longest = 24.0f);
  static std::vector<TrackPiece> Pieces(const std::vector<TrackBox>& boxes);

  // Takes out what lies on the positive side of every plane of `region` (a gap's stretch). A piece
  // reaching into it is replaced by its parts outside, each the same box trimmed by the region's
  // planes; a piece clear of it stays as it is. Parts thinner than a millimetre are left out.
  static std::vector<TrackPiece> CutOut(const std::vector<TrackPiece>& pieces, const std::vector<cw::Plane>& region);

  // The corners of a piece in its box's own frame (x across, y up, z along) with every face moved
  // `inset` inwards; none when less than a millimetre of it is left.
  static std::vector<cw::Vec3> Corners(const TrackPiece& piece, float inset = 0.0f);
};
