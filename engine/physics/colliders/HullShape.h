// The convex hull shape of our mesh colliders: Bullet's hull, with its support query (the point
// farthest along a direction, asked many times by every contact test) run four points at a time.
// It answers exactly as Bullet's own does, bit for bit and with the same point on a tie, so play is
// the same with either; only the time differs. Bullet's query tests the points one by one, and a
// wall piece's hull of up to 26 corners against the road and its neighbours spent a fifth of a busy
// frame there.
//
// Bullet asks its own hull type through a fixed switch that never reaches a derived shape, so this
// one carries the type Bullet leaves for polyhedral shapes of one's own (CUSTOM_POLYHEDRAL_SHAPE_TYPE):
// every pairing (contacts, closest points, ray and sweep tests) treats it as it treats a hull, and the
// support query comes here.
#pragma once

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <vector>

namespace cw {

class HullShape : public btConvexHullShape {
 public:
  HullShape();

  // Takes the points added so far (addPoint) as the ones the fast query reads; call once they are
  // all in. A point added after that makes the query fall back to Bullet's own until called again.
  void TakePoints();

  btVector3 localGetSupportingVertexWithoutMargin(const btVector3& dir) const override;

  // Whether `shape` is one of these.
  static bool Is(const btCollisionShape* shape);

 private:
  // Index of the point with the largest dot product with `dir` (the first of equal ones), as
  // btVector3::maxDot finds it; 0 when no product is above minus infinity.
  int Farthest(const btVector3& dir) const;

  // The points four at a time: four x, four y, four z, then the next four; padded to a multiple of
  // four with copies of point 0 (a copy never wins a tie against the point itself, which comes first).
  std::vector<float> rows_;
  int lanes_ = 0;   // padded row length
  int points_ = -1; // points taken
};

}  // namespace cw
