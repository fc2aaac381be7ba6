// The track slab as boxes: the boxes follow the road's surface and edges, leave no seam where they
// meet at an angle, a gap cuts them exactly at its planes, and RoadMeshCreator::CollideAsBoxes puts
// them in the mesh's place as the same ground, on the shipped tracks too.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/LayerMask.h"
#include "engine/path/PathHolder.h"
#include "engine/physics/Physics.h"
#include "engine/physics/colliders/BoxCollider.h"
#include "engine/physics/colliders/MeshCollider.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "tests/support/ContentFixture.h"
#include "track/RoadMeshCreator.h"
#include "track/TrackBoxes.h"
#include "track/TrackMeshArrays.h"

namespace {

constexpr float kHalfWidth = 10.0f;
constexpr float kThickness = 0.8f;

// The end platform's vase track: gentle bends either way over 240 units.
cw::PathHolder* VaseTrack(cw::SceneObject* owner) {
  auto* path = owner->AddComponent<cw::PathHolder>();
  path->points = {{0, 0, 0}, {0, 0, 40}, {-3, 0, 100}, {3, 0, 170}, {0, 0, 226}, {0, 0, 241}};
  path->MarkChanged();
  return path;
}

// Where the point is in the box's own frame, and whether it lies inside (with a margin).
bool Inside(const TrackBox& box, cw::Vec3 point, float margin = 0.0f) {
  const cw::Vec3 local = glm::inverse(box.rotation) * (point - box.centre);
  const cw::Vec3 half = 0.5f * box.size + cw::Vec3(margin);
  return std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y && std::fabs(local.z) <= half.z;
}

bool InAny(const std::vector<TrackBox>& boxes, cw::Vec3 point) {
  for (const TrackBox& b : boxes) {
    if (Inside(b, point)) return true;
  }
  return false;
}

class TrackBoxesTest : public testing::Test {
 protected:
  cw::World world;
};

TEST_F(TrackBoxesTest, BoxesFollowTheSurfaceAndLeaveNoSeam) {
  cw::SceneObject* owner = cw::SceneObject::Create("Track");
  cw::PathHolder* path = VaseTrack(owner);
  const TrackMeshArrays slab = TrackMeshArrays::Build(*path, kHalfWidth, kThickness, false);
  const std::vector<TrackBox> boxes = TrackBoxes::Build(slab, false, kThickness);
  const int rings = path->VertexCount();
  ASSERT_GT(rings, 200);
  // Far fewer boxes than stretches of the mesh, and none longer than asked.
  EXPECT_LT(boxes.size(), static_cast<size_t>(rings) / 4);
  EXPECT_GT(boxes.size(), 3u);
  for (const TrackBox& b : boxes) {
    EXPECT_LE(b.size.z, 24.5f);
    EXPECT_NEAR(b.size.x, 2.0f * kHalfWidth, 1e-3f);
    EXPECT_NEAR(b.size.y, kThickness, 1e-5f);
  }
  // The surface, across the width to 5 cm from its edges (the boxes follow the edges within 2 cm) and
  // at and between rings, is the top face of a box within 2 cm: just below it is inside a box, 3 cm
  // above it in none.
  for (int i = 0; i + 1 < rings; ++i) {
    for (float along : {0.05f, 0.5f, 0.95f}) {
      for (float across : {-0.995f, -0.5f, 0.0f, 0.5f, 0.995f}) {
        const cw::Vec3 left = glm::mix(slab.vertices[8 * i], slab.vertices[8 * (i + 1)], along);
        const cw::Vec3 right = glm::mix(slab.vertices[8 * i + 1], slab.vertices[8 * (i + 1) + 1], along);
        const cw::Vec3 p = glm::mix(left, right, 0.5f * (across + 1.0f));
        EXPECT_TRUE(InAny(boxes, p - cw::Vec3(0, 0.02f, 0))) << "ring " << i << " across " << across;
        EXPECT_FALSE(InAny(boxes, p + cw::Vec3(0, 0.03f, 0))) << "ring " << i << " across " << across;
      }
    }
  }
  // The ends stop where the road does.
  EXPECT_FALSE(InAny(boxes, path->Point(0) - cw::Vec3(0, 0.1f, 0.1f)));
  EXPECT_FALSE(InAny(boxes, path->Point(rings - 1) + cw::Vec3(0, -0.1f, 0.1f)));
}

TEST_F(TrackBoxesTest, NoSlabNoBoxes) {
  EXPECT_TRUE(TrackBoxes::Build(TrackMeshArrays{}, false, kThickness).empty());
  cw::SceneObject* owner = cw::SceneObject::Create("Track");
  const TrackMeshArrays slab = TrackMeshArrays::Build(*VaseTrack(owner), kHalfWidth, kThickness, false);
  EXPECT_TRUE(TrackBoxes::Build(slab, false, 0.0f).empty());
}

// The road as boxes is the same ground: a ray down meets it at the height it met the mesh, on the same
// layer and tag, and the meshes (the boxes are the whole slab, sides too) no longer collide.
TEST_F(TrackBoxesTest, CollideAsBoxesTakesTheMeshsPlace) {
  cw::SceneObject* owner = cw::SceneObject::Create("VaseTrack");
  cw::PathHolder* path = VaseTrack(owner);
  auto* roads = owner->AddComponent<RoadMeshCreator>();
  roads->roadWidth = kHalfWidth;
  roads->thickness = kThickness;
  roads->layer = 8;
  roads->CreateTrack();
  const cw::LayerMask ground = cw::LayerMask::Of(8);
  // Along the middle and near both edges, at the bends and the ends.
  std::vector<cw::Vec3> probes;
  for (float d : {5.0f, 60.0f, 101.0f, 150.0f, 172.0f, 238.0f}) {
    const cw::Vec3 middle = path->PointAtDistance(d, cw::EndOfPath::Stop) + cw::Vec3(0, 2, 0);
    const cw::Vec3 right = path->RotationAtDistance(d, cw::EndOfPath::Stop) * cw::kRight;
    for (float side : {-9.8f, 0.0f, 9.8f}) probes.push_back(middle + side * right);
  }
  std::vector<float> before;
  for (const cw::Vec3& p : probes) {
    cw::RaycastHit hit;
    ASSERT_TRUE(cw::Physics::Raycast(p, {0, -1, 0}, hit, 5.0f, ground)) << p.z;
    before.push_back(hit.point.y);
  }
  roads->CollideAsBoxes();
  roads->CollideAsBoxes();  // once only
  cw::SceneObject* top = roads->TopObject();
  for (cw::MeshCollider* c : top->GetComponents<cw::MeshCollider>()) EXPECT_FALSE(c->IsEnabled());
  for (cw::MeshCollider* c : roads->SideObject()->GetComponents<cw::MeshCollider>()) EXPECT_FALSE(c->IsEnabled());
  ASSERT_EQ(top->Children().size(), 1u);
  for (size_t i = 0; i < probes.size(); ++i) {
    cw::RaycastHit hit;
    ASSERT_TRUE(cw::Physics::Raycast(probes[i], {0, -1, 0}, hit, 5.0f, ground)) << probes[i].z;
    EXPECT_NEAR(hit.point.y, before[i], 0.02f) << probes[i].z;
    EXPECT_NE(dynamic_cast<cw::BoxCollider*>(hit.collider), nullptr);
    EXPECT_EQ(hit.object->tag, "Ground");
  }
  // Off the road's side there is nothing.
  cw::RaycastHit miss;
  EXPECT_FALSE(cw::Physics::Raycast(path->PointAtDistance(20.0f) + cw::Vec3(10.3f, 2, 0), {0, -1, 0}, miss, 5.0f, ground));
  // A rebuild goes back to the mesh.
  roads->CreateTrack();
  world.Frame(1.0f / 60.0f);
  cw::RaycastHit hit;
  ASSERT_TRUE(cw::Physics::Raycast(probes[0], {0, -1, 0}, hit, 5.0f, ground));
  EXPECT_NE(dynamic_cast<cw::MeshCollider*>(hit.collider), nullptr);
}


// Whether the point lies in the piece: in its box and on the kept side of each of its planes.
bool InPiece(const TrackPiece& piece, cw::Vec3 point) {
  if (!Inside(piece.box, point)) return false;
  for (const cw::Plane& p : piece.keep) {
    if (p.SignedDistance(point) < 0.0f) return false;
  }
  return true;
}

bool InAnyPiece(const std::vector<TrackPiece>& pieces, cw::Vec3 point) {
  for (const TrackPiece& p : pieces) {
    if (InPiece(p, point)) return true;
  }
  return false;
}

TEST(TrackPieceCorners, ABoxHasEightAndAnInsetMovesThemIn) {
  const TrackPiece box{{cw::Vec3(5, 1, 2), cw::kIdentity, cw::Vec3(4, 2, 6)}, {}};
  const std::vector<cw::Vec3> corners = TrackBoxes::Corners(box, 0.01f);
  ASSERT_EQ(corners.size(), 8u);
  for (const cw::Vec3& c : corners) {
    EXPECT_NEAR(std::fabs(c.x), 1.99f, 1e-5f);
    EXPECT_NEAR(std::fabs(c.y), 0.99f, 1e-5f);
    EXPECT_NEAR(std::fabs(c.z), 2.99f, 1e-5f);
  }
  // A corner cut off by a slanted plane 1.5 in along each edge: it keeps 4 corners, the rest of the
  // box 10 (the 7 others and 3 where the plane crosses the edges).
  const cw::Plane slant = cw::Plane::FromNormalAndPoint({1, 1, 1}, cw::Vec3(5, 1, 2) + cw::Vec3(2, 1, 1.5f));
  TrackPiece corner = box, rest = box;
  corner.keep.push_back(slant);
  rest.keep.push_back({-slant.normal, -slant.distance});
  EXPECT_EQ(TrackBoxes::Corners(corner).size(), 4u);
  EXPECT_EQ(TrackBoxes::Corners(rest).size(), 10u);
  for (const cw::Vec3& c : TrackBoxes::Corners(corner)) EXPECT_GE(slant.SignedDistance(cw::Vec3(5, 1, 2) + c), -1e-4f);
  // A plane leaving half a millimetre of it, or none, leaves nothing.
  TrackPiece sliver = box;
  sliver.keep.push_back(cw::Plane::FromNormalAndPoint({1, 0, 0}, {6.9995f, 0, 0}));
  EXPECT_TRUE(TrackBoxes::Corners(sliver).empty());
  TrackPiece none = box;
  none.keep.push_back(cw::Plane::FromNormalAndPoint({1, 0, 0}, {9, 0, 0}));
  EXPECT_TRUE(TrackBoxes::Corners(none).empty());
}

// A gap cut out of the boxes of a straight slab: heading off the world's axes, climbing, the cut
// planes square to the heading or turned against it. Right up to the gap's planes the slab is kept,
// just past them nothing is, and the boxes far from the gap stay whole boxes.
struct GapCase {
  const char* name;
  float heading;  // degrees off world z
  float climb;    // rise per unit along
  float turn;     // the cut planes' own yaw against the heading, degrees
};

class TrackBoxesCutTest : public testing::TestWithParam<GapCase> {
 protected:
  cw::World world;
};

TEST_P(TrackBoxesCutTest, TheGapIsCutExactlyAtItsPlanes) {
  const GapCase& c = GetParam();
  const cw::Quat heading = cw::EulerToQuat({0.0f, c.heading, 0.0f});
  const cw::Vec3 forward = heading * cw::kForward;
  const cw::Vec3 right = heading * cw::kRight;
  auto at = [&](float side, float along) { return side * right + along * forward + cw::Vec3(0, c.climb * along, 0); };
  cw::SceneObject* owner = cw::SceneObject::Create("Track");
  auto* path = owner->AddComponent<cw::PathHolder>();
  path->points = {at(0, 0), at(0, 50), at(0, 100)};
  path->space = cw::PathSpace::ThreeD;
  path->MarkChanged();
  const float halfWidth = 7.0f, thickness = 0.8f;
  const TrackMeshArrays slab = TrackMeshArrays::Build(*path, halfWidth, thickness, false);
  const std::vector<TrackPiece> whole = TrackBoxes::Pieces(TrackBoxes::Build(slab, false, thickness));

  // The gap between 40 and 44 along the middle, as PathCutter bounds it: two vertical planes facing
  // into it and the ends of its first marker line, 9 to either side.
  const cw::Vec3 cutForward = cw::EulerToQuat({0.0f, c.heading + c.turn, 0.0f}) * cw::kForward;
  const cw::Vec3 cutRight = glm::cross(cw::kUp, cutForward);
  const cw::Vec3 first = at(0, 40), second = at(0, 44);
  const std::vector<cw::Plane> region = {cw::Plane::FromNormalAndPoint(cutForward, first),
                                         cw::Plane::FromNormalAndPoint(-cutForward, second),
                                         cw::Plane::FromNormalAndPoint(cutRight, first - 9.0f * cutRight),
                                         cw::Plane::FromNormalAndPoint(-cutRight, first + 9.0f * cutRight)};
  const std::vector<TrackPiece> cut = TrackBoxes::CutOut(whole, region);

  // Points 2 cm under the surface across the road, and how far each lies from the nearer cut plane
  // (negative: in the gap).
  for (float side = -6.9f; side <= 6.95f; side += 0.46f) {
    for (float along = 30.013f; along < 54.0f; along += 0.031f) {
      const cw::Vec3 p = at(side, along) - cw::Vec3(0, 0.02f, 0);
      const float before = -region[0].SignedDistance(p), after = -region[1].SignedDistance(p);
      const float outside = std::max(before, after);
      if (std::fabs(outside) < 2e-3f) continue;  // on a plane, within float rounding of the path
      EXPECT_EQ(InAnyPiece(cut, p), outside > 0.0f) << "side " << side << " along " << along << " off the plane by "
                                                  << outside;
    }
  }
  // What the gap did not reach is as it was.
  size_t trimmed = 0;
  for (const TrackPiece& p : cut) {
    const float along = glm::dot(p.box.centre, forward);
    if (!p.IsBox()) ++trimmed;
    if (std::fabs(along - 42.0f) > 26.0f) {
      EXPECT_TRUE(p.IsBox()) << along;
    }
    EXPECT_LE(p.keep.size(), 4u);
  }
  EXPECT_GE(trimmed, 2u);
  EXPECT_LE(trimmed, 8u);
  // Cutting where there is no track changes nothing.
  const std::vector<TrackPiece> again = TrackBoxes::CutOut(whole, {cw::Plane::FromNormalAndPoint(cw::kUp, {0, 50, 0})});
  EXPECT_EQ(again.size(), whole.size());
  for (const TrackPiece& p : again) EXPECT_TRUE(p.IsBox());
}

INSTANTIATE_TEST_SUITE_P(Gaps, TrackBoxesCutTest,
                         testing::Values(GapCase{"Straight", 0.0f, 0.0f, 0.0f}, GapCase{"Heading30", 30.0f, 0.0f, 0.0f},
                                         GapCase{"Climbing", 15.0f, 0.06f, 0.0f},
                                         GapCase{"TurnedPlanes", -20.0f, 0.03f, 12.0f}),
                         [](const testing::TestParamInfo<GapCase>& info) { return std::string(info.param.name); });

// A road already colliding as boxes takes a gap at once; CreateTrack makes it whole again.
TEST_F(TrackBoxesTest, ABoxedRoadTakesAGapAtOnce) {
  cw::SceneObject* owner = cw::SceneObject::Create("VaseTrack");
  VaseTrack(owner);
  auto* roads = owner->AddComponent<RoadMeshCreator>();
  roads->roadWidth = kHalfWidth;
  roads->thickness = kThickness;
  roads->layer = 8;
  roads->CreateTrack();
  roads->CollideAsBoxes();
  EXPECT_TRUE(roads->CollidesAsBoxes());
  const cw::LayerMask ground = cw::LayerMask::Of(8);
  auto groundAt = [&](float z) {
    cw::RaycastHit hit;
    return cw::Physics::Raycast({0, 2, z}, {0, -1, 0}, hit, 5.0f, ground);
  };
  ASSERT_TRUE(groundAt(20.0f));
  roads->CutBoxes({cw::Plane::FromNormalAndPoint({0, 0, 1}, {0, 0, 18}), cw::Plane::FromNormalAndPoint({0, 0, -1}, {0, 0, 22})});
  world.Frame(1.0f / 60.0f);
  // Bullet's ray against a convex shape may report a hit up to a few centimetres past a face it runs
  // alongside: the edges are checked 3 cm off (TrackBoxesCutTest checks the pieces themselves).
  EXPECT_TRUE(groundAt(17.97f));
  EXPECT_FALSE(groundAt(18.03f));
  EXPECT_FALSE(groundAt(20.0f));
  EXPECT_FALSE(groundAt(21.97f));
  EXPECT_TRUE(groundAt(22.03f));
  EXPECT_TRUE(groundAt(60.0f));
  roads->CreateTrack();
  world.Frame(1.0f / 60.0f);
  EXPECT_FALSE(roads->CollidesAsBoxes());
  EXPECT_TRUE(groundAt(20.0f));
  roads->CollideAsBoxes();  // the gap went with the rebuild
  world.Frame(1.0f / 60.0f);
  EXPECT_TRUE(groundAt(20.0f));
}

// Every shipped track as boxes is the ground its mesh was: rays down across the road meet the boxes
// within 2 cm of the mesh, tagged "Ground", and no box reaches more than 2 cm past the road's edges.
class ShippedTrackBoxesTest : public cw::test::ContentFixture, public testing::WithParamInterface<const char*> {
 protected:
  cw::World world;
};

TEST_P(ShippedTrackBoxesTest, BoxesAreTheMeshsGround) {
  auto tmpl = cw::Assets::Load<cw::Template>(GetParam());
  ASSERT_NE(tmpl, nullptr);
  cw::SceneObject* track = tmpl->Instantiate(nullptr);
  auto* path = track->GetComponent<cw::PathHolder>();
  auto* roads = track->GetComponent<RoadMeshCreator>();
  ASSERT_NE(path, nullptr);
  ASSERT_NE(roads, nullptr);
  roads->CreateTrack();
  world.Frame(1.0f / 60.0f);
  const cw::LayerMask ground = cw::LayerMask::Of(roads->layer);
  const float half = std::fabs(roads->roadWidth);
  struct Probe {
    cw::Vec3 from;
    float meshHeight;
  };
  std::vector<Probe> probes;
  for (float d = 0.3f; d < path->Length() - 0.3f; d += 0.7f) {
    const cw::Vec3 middle = path->PointAtDistance(d, cw::EndOfPath::Stop);
    const cw::Vec3 side = cw::SafeNormalize(path->RotationAtDistance(d, cw::EndOfPath::Stop) * cw::kRight);
    for (float across = -0.95f; across <= 0.96f; across += 0.19f) {
      cw::RaycastHit hit;
      const cw::Vec3 from = middle + across * half * side + cw::Vec3(0, 3, 0);
      ASSERT_TRUE(cw::Physics::Raycast(from, {0, -1, 0}, hit, 6.0f, ground)) << d;
      probes.push_back({from, hit.point.y});
    }
  }
  roads->CollideAsBoxes();
  world.Frame(1.0f / 60.0f);
  float worst = 0.0f;
  for (const Probe& p : probes) {
    cw::RaycastHit hit;
    ASSERT_TRUE(cw::Physics::Raycast(p.from, {0, -1, 0}, hit, 6.0f, ground)) << p.from.x << " " << p.from.z;
    EXPECT_EQ(hit.object->tag, "Ground");
    EXPECT_NE(dynamic_cast<cw::BoxCollider*>(hit.collider), nullptr);
    worst = std::max(worst, std::fabs(hit.point.y - p.meshHeight));
  }
  EXPECT_LE(worst, 0.02f);

  // The edges, at and between the rings: 3 cm out from the slab's top corners and 2 cm down, no box.
  const TrackMeshArrays slab = TrackMeshArrays::Build(*path, roads->roadWidth, roads->thickness, roads->flattenSurface);
  const std::vector<TrackBox> boxes =
      TrackBoxes::Build(slab, path->IsClosed(), std::fabs(roads->thickness), roads->boxTolerance);
  EXPECT_EQ(boxes.size(), roads->TopObject()->Children()[0]->Children().size());
  const size_t rings = slab.vertices.size() / 8;
  int outside = 0;
  for (size_t i = 0; i + 1 < rings; ++i) {
    for (float along : {0.0f, 0.5f}) {
      const cw::Vec3 left = glm::mix(slab.vertices[8 * i], slab.vertices[8 * (i + 1)], along);
      const cw::Vec3 right = glm::mix(slab.vertices[8 * i + 1], slab.vertices[8 * (i + 1) + 1], along);
      const cw::Vec3 out = cw::SafeNormalize(right - left);
      const cw::Vec3 down(0.0f, 0.02f, 0.0f);
      outside += InAny(boxes, left - 0.03f * out - down) ? 1 : 0;
      outside += InAny(boxes, right + 0.03f * out - down) ? 1 : 0;
    }
  }
  EXPECT_EQ(outside, 0) << "points past the edges inside a box, of " << 4 * (rings - 1);
}

INSTANTIATE_TEST_SUITE_P(Tracks, ShippedTrackBoxesTest,
                         testing::Values("Tracks/SCurves", "Tracks/LongBends", "Tracks/RollingHills", "Tracks/Horseshoe"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(7);
                         });

}  // namespace
