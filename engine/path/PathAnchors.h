// The stored description of a path: anchor points and the few values that shape the curve between them.
// A plain record; Path::Build turns it into an evenly spaced vertex path.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace cw {

enum class PathSpace { Planar = 0, ThreeD = 1 };

struct PathAnchors {
  // Anchor points in the holder's local space. A planar path lies in the xz plane: y is ignored.
  std::vector<Vec3> points;
  // Optional explicit handles, as offsets from their anchor. Each list is empty (every handle
  // automatic) or has one entry per anchor; a zero offset leaves that handle automatic, and a missing
  // in-handle mirrors the out-handle (and the other way round) so the curve stays smooth.
  std::vector<Vec3> handlesIn;
  std::vector<Vec3> handlesOut;
  bool closed = false;
  PathSpace space = PathSpace::Planar;
  // Up direction of the whole path (3D paths; a planar path's up is +y).
  Vec3 up = kUp;
  // Bank per anchor in degrees about the direction of travel, 3D paths only; empty means none.
  std::vector<float> rolls;
  // Distance between consecutive vertices of the sampled path.
  float spacing = 1.0f;
  // Length of automatic handles as a share of the distance to the neighbouring anchor.
  float smoothness = 0.3f;
};

// One thing wrong with a PathAnchors record, named by its field.
struct PathProblem {
  std::string field;
  std::string message;
};

}  // namespace cw
