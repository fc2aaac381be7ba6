#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mesh/Mesh.h"
#include "engine/mesh/MeshHolder.h"
#include "engine/mesh/Primitives.h"
#include "engine/path/PathHolder.h"
#include "engine/physics/colliders/BoxCollider.h"
#include "engine/physics/colliders/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "track/RoadMeshCreator.h"
#include "obstacles/PathCutter.h"
#include "tests/support/GameWorldTest.h"

namespace {

constexpr int kGround = 8;

class PathCutterTest : public cw::test::GameWorldTest {
 protected:
  // A straight track along +z from 0 to `length`, 6 wide, on the ground layer.
  RoadMeshCreator* MakeTrack(float length) { return MakeTrack({{0, 0, 0}, {0, 0, length * 0.5f}, {0, 0, length}}); }
  // The same along the path through `points`.
  RoadMeshCreator* MakeTrack(std::vector<cw::Vec3> points) {
    cw::SceneObject* o = cw::SceneObject::Create("Track");
    auto* path = o->AddComponent<cw::PathHolder>();
    path->points = std::move(points);
    path->MarkChanged();
    auto* road = o->AddComponent<RoadMeshCreator>();
    road->roadWidth = 3.0f;
    road->thickness = 0.5f;
    road->layer = kGround;
    road->CreateTrack();
    return road;
  }
  // A gap item at z = `at` whose cut lines lie `half` before and after it.
  PathCutter* MakeGap(float at, float half) {
    cw::SceneObject* o = cw::SceneObject::Create("Gap");
    o->transform.SetPosition({0, 0, at});
    auto* cutter = o->AddComponent<PathCutter>();
    auto marker = [&](const char* name, float x, float z) {
      cw::SceneObject* m = cw::SceneObject::Create(name, o);
      m->transform.SetLocalPosition({x, 0, z});
      return m;
    };
    cutter->plane1Start = marker("P1S", -6, -half);
    cutter->plane1End = marker("P1E", 6, -half);
    cutter->plane2Start = marker("P2S", -6, half);
    cutter->plane2End = marker("P2E", 6, half);
    cutter->groundLayerMask = cw::LayerMask::Of(kGround);
    return cutter;
  }
  void RunCut(PathCutter* cutter) {
    cw::SequenceHandle h = cutter->StartSequence(cutter->Cut());
    for (int i = 0; i < 120 && world->IsSequenceRunning(h.id); ++i) Frames(1);
    Frames(2);
  }
  static const cw::Mesh& MeshOf(const cw::SceneObject* o) { return *o->GetComponent<cw::MeshHolder>()->sharedMesh; }
  static bool Ground(float z) { return GroundAt(0.0f, z); }
  static bool GroundAt(float x, float z) {
    cw::RaycastHit hit;
    return cw::Physics::Raycast({x, 2, z}, {0, -1, 0}, hit, 3.0f, cw::LayerMask::Of(kGround), false);
  }
  static void ExpectAllZ(const cw::Mesh& m, float lo, float hi, const std::string& what) {
    ASSERT_FALSE(m.vertices.empty()) << what;
    for (const cw::Vec3& v : m.vertices) {
      EXPECT_GE(v.z, lo - 1e-3f) << what;
      EXPECT_LE(v.z, hi + 1e-3f) << what;
    }
  }
};

}  // namespace

TEST(PathCutterPlane, NormalPointsForwardForMarkersLaidLeftToRight) {
  struct Case {
    cw::Vec3 start, end, normal;
  };
  const Case cases[] = {
      {{-5, 0, 0}, {5, 0, 0}, {0, 0, 1}},
      {{5, 0, 0}, {-5, 0, 0}, {0, 0, -1}},
      {{0, 0, -5}, {0, 0, 5}, {-1, 0, 0}},  // a track running along -x
      {{2, 1, 3}, {2, 1, 3}, {0, 0, 1}},    // coinciding markers: world right is taken
  };
  for (const Case& c : cases) {
    cw::Vec3 n = PathCutter::CutPlaneNormal(c.start, c.end);
    EXPECT_NEAR(n.x, c.normal.x, 1e-5f);
    EXPECT_NEAR(n.y, c.normal.y, 1e-5f);
    EXPECT_NEAR(n.z, c.normal.z, 1e-5f);
  }
}

TEST(PathCutterPlane, LocalPlaneFollowsTheObjectsPose) {
  cw::Mat4 m = glm::translate(cw::Mat4(1.0f), cw::Vec3(0, 0, 10)) * glm::mat4_cast(cw::EulerToQuat({0, 90, 0}));
  // The object stands at z = 10 turned to face +x, so its local x axis points to world -z: the world
  // plane z = 12 with normal +z is, locally, the plane x = -2 with normal -x.
  cw::Plane p = PathCutter::LocalPlane(m, {0, 0, 12}, {0, 0, 1});
  EXPECT_NEAR(p.normal.x, -1.0f, 1e-5f);
  EXPECT_NEAR(p.SignedDistance({-2, 0, 0}), 0.0f, 1e-4f);
  EXPECT_GT(p.SignedDistance({-3, 0, 0}), 0.0f);
}

TEST_F(PathCutterTest, CutsTheGapOutOfSurfaceAndSides) {
  RoadMeshCreator* road = MakeTrack(40.0f);
  cw::SceneObject* top = road->TopObject();
  cw::SceneObject* side = road->SideObject();
  PathCutter* cutter = MakeGap(20.0f, 2.0f);
  cw::Ref<cw::SceneObject> gap = cutter->Owner();
  Frames(1);
  ASSERT_TRUE(Ground(20.0f));
  RunCut(cutter);

  ASSERT_TRUE(gap);  // the item stays
  cw::SceneObject* topPart = road->Owner()->FindChild("TrackMeshPart");
  cw::SceneObject* sidePart = road->Owner()->FindChild("TrackMeshSidePart");
  ASSERT_NE(topPart, nullptr);
  ASSERT_NE(sidePart, nullptr);
  ExpectAllZ(MeshOf(top), 22.0f, 40.0f, "surface after the gap");
  ExpectAllZ(MeshOf(side), 22.0f, 40.0f, "sides after the gap");
  ExpectAllZ(MeshOf(topPart), 0.0f, 18.0f, "surface before the gap");
  ExpectAllZ(MeshOf(sidePart), 0.0f, 18.0f, "sides before the gap");
  for (cw::SceneObject* o : {top, side, topPart, sidePart}) {
    EXPECT_EQ(o->GetComponents<cw::MeshCollider>().size(), 1u) << o->name;
    EXPECT_EQ(o->tag, "Ground");
    EXPECT_EQ(o->layer, kGround);
    EXPECT_TRUE(o->isStatic);
  }
  // Exactly one piece per mesh: the stretch of the gap went.
  int parts = 0;
  for (const cw::SceneObject* c : road->Owner()->Children()) parts += c->name.ends_with("Part");
  EXPECT_EQ(parts, 2);
  EXPECT_TRUE(Ground(10.0f));
  EXPECT_FALSE(Ground(20.0f));
  EXPECT_TRUE(Ground(30.0f));
  EXPECT_EQ(cutter->TrackMeshSecondSlice(), cutter->TrackSideMeshSecondSlice() == side ? top : side);
}

TEST_F(PathCutterTest, WithoutTrackNearbyTheItemGoesOneFrameLater) {
  MakeTrack(40.0f);
  PathCutter* cutter = MakeGap(200.0f, 2.0f);
  cw::Ref<cw::SceneObject> gap = cutter->Owner();
  Frames(1);
  cw::SequenceHandle h = cutter->StartSequence(cutter->Cut());
  EXPECT_TRUE(world->IsSequenceRunning(h.id));
  Frames(1);
  EXPECT_FALSE(gap);
  EXPECT_TRUE(Ground(20.0f));
}

// The item's bridge is ground on the ground layer with a mesh right across the gap, as a plank is:
// everything that makes track worth cutting, except that it belongs to the item.
TEST_F(PathCutterTest, TheItemsOwnGroundIsNeverCut) {
  RoadMeshCreator* road = MakeTrack(40.0f);
  PathCutter* cutter = MakeGap(20.0f, 2.0f);
  cw::SceneObject* bridge = cw::SceneObject::Create("Bridge", cutter->Owner());
  bridge->layer = kGround;
  bridge->transform.SetLocalPosition({0, 0.15f, 0});
  bridge->AddComponent<cw::MeshHolder>()->sharedMesh = cw::Primitives::Box({4, 0.3f, 6});
  bridge->AddComponent<cw::BoxCollider>()->size = {4, 0.3f, 6};
  const size_t bridgeVertices = MeshOf(bridge).vertices.size();
  Frames(1);
  RunCut(cutter);
  EXPECT_NE(road->Owner()->FindChild("TrackMeshPart"), nullptr);
  EXPECT_NE(road->Owner()->FindChild("TrackMeshSidePart"), nullptr);
  EXPECT_EQ(cutter->Owner()->FindChild("BridgePart"), nullptr);
  ASSERT_FALSE(bridge->IsDestroying());
  EXPECT_EQ(MeshOf(bridge).vertices.size(), bridgeVertices) << "the bridge was sliced";
  EXPECT_TRUE(Ground(20.0f)) << "the runner lost the bridge over the gap";
}

TEST_F(PathCutterTest, AGapReachingPastTheTrackEndRemovesOnlyWhatLiesInIt) {
  // The second cut line lies beyond the end of the track: it misses every mesh.
  RoadMeshCreator* road = MakeTrack(40.0f);
  PathCutter* cutter = MakeGap(39.0f, 2.0f);
  Frames(1);
  RunCut(cutter);
  cw::SceneObject* topPart = road->Owner()->FindChild("TrackMeshPart");
  ASSERT_NE(topPart, nullptr);
  ExpectAllZ(MeshOf(topPart), 0.0f, 37.0f, "surface before the gap");
  EXPECT_TRUE(MeshOf(road->TopObject()).vertices.empty());
  EXPECT_TRUE(Ground(30.0f));
  EXPECT_FALSE(Ground(38.5f));
}

TEST_F(PathCutterTest, AFarStretchBetweenThePlanesIsKept) {
  // Out along z, round a bend and back at x = 30: the way back passes between the gap's two planes.
  RoadMeshCreator* road = MakeTrack({{0, 0, 0}, {0, 0, 40}, {15, 0, 55}, {30, 0, 40}, {30, 0, 0}});
  PathCutter* cutter = MakeGap(20.0f, 2.0f);
  Frames(1);
  ASSERT_TRUE(GroundAt(30.0f, 20.0f));
  RunCut(cutter);
  EXPECT_FALSE(Ground(20.0f));
  EXPECT_TRUE(Ground(10.0f));
  EXPECT_TRUE(Ground(30.0f));
  EXPECT_TRUE(GroundAt(30.0f, 20.0f)) << "the way back lost its track beside the gap";
  EXPECT_TRUE(GroundAt(30.0f, 19.0f));
  EXPECT_TRUE(GroundAt(30.0f, 21.0f));
  for (const cw::SceneObject* c : road->Owner()->Children()) {
    if (c->name.ends_with("Part")) {
      EXPECT_EQ(c->GetComponents<cw::MeshCollider>().size(), 1u) << c->name;
    }
  }
}

TEST_F(PathCutterTest, AGapCloseToAnEarlierCutCutsItsOwnStretch) {
  RoadMeshCreator* road = MakeTrack(60.0f);
  PathCutter* first = MakeGap(20.0f, 2.0f);
  Frames(1);
  RunCut(first);
  // Within the search box of the first cut's pieces on both sides.
  PathCutter* second = MakeGap(27.0f, 2.0f);
  Frames(1);
  RunCut(second);
  EXPECT_TRUE(Ground(10.0f));
  EXPECT_FALSE(Ground(20.0f));
  EXPECT_TRUE(Ground(23.5f));
  EXPECT_FALSE(Ground(26.0f));
  EXPECT_FALSE(Ground(27.0f));
  EXPECT_FALSE(Ground(28.0f));
  EXPECT_TRUE(Ground(30.5f));
  EXPECT_TRUE(Ground(45.0f));
  // The pieces before the first gap were not cut again.
  int parts = 0;
  for (const cw::SceneObject* c : road->Owner()->Children()) parts += c->name.ends_with("Part");
  EXPECT_EQ(parts, 4);
}

// With its gaps cut, the road collides as boxes cut the same way: wherever the cut meshes have ground
// for the runner's ray, the boxes have it at the same height, and nowhere else, but within 3 cm of a
// cut line. (Bullet's ray against a convex shape reports hits a few centimetres past a face it runs
// alongside, so the rays keep off the road's ends and edges.)
struct BoxedGapCase {
  const char* name;
  std::vector<cw::Vec3> path;
  std::vector<float> gaps;  // z of each gap item, cut lines 2 before and after it
  std::vector<float> lines;  // x of each line of rays along z, from 0.1 to `to`
  float to;
};

class PathCutterBoxesTest : public PathCutterTest, public testing::WithParamInterface<BoxedGapCase> {};

TEST_P(PathCutterBoxesTest, TheBoxesAreCutWhereTheMeshIs) {
  const BoxedGapCase& c = GetParam();
  RoadMeshCreator* road = MakeTrack(c.path);
  for (float z : c.gaps) {
    PathCutter* cutter = MakeGap(z, 2.0f);
    Frames(1);
    RunCut(cutter);
  }
  struct Sample {
    float x, z;
    bool ground;
    float height;
  };
  auto sample = [&] {
    std::vector<Sample> out;
    for (float x : c.lines) {
      for (float z = 0.113f; z < c.to; z += 0.05f) {
        cw::RaycastHit hit;
        const bool ground = cw::Physics::Raycast({x, 2, z}, {0, -1, 0}, hit, 3.0f, cw::LayerMask::Of(kGround), false);
        out.push_back({x, z, ground, ground ? hit.point.y : 0.0f});
      }
    }
    return out;
  };
  const std::vector<Sample> mesh = sample();
  road->CollideAsBoxes();
  Frames(1);
  const std::vector<Sample> boxes = sample();
  for (const cw::SceneObject* o : road->Owner()->Children()) {
    for (const cw::MeshCollider* m : o->GetComponents<cw::MeshCollider>()) EXPECT_FALSE(m->IsEnabled()) << o->name;
  }
  int trimmed = 0;
  for (const cw::SceneObject* o : road->TopObject()->FindChild("TrackBoxes")->Children()) {
    trimmed += o->GetComponent<cw::MeshCollider>() ? 1 : 0;
  }
  EXPECT_GE(trimmed, 2 * static_cast<int>(c.gaps.size()) - 1);

  ASSERT_EQ(mesh.size(), boxes.size());
  int grounds = 0;
  for (size_t i = 0; i < mesh.size(); ++i) {
    grounds += mesh[i].ground;
    float nearestLine = 1e9f;
    for (float g : c.gaps) nearestLine = std::min({nearestLine, std::fabs(mesh[i].z - (g - 2)), std::fabs(mesh[i].z - (g + 2))});
    if (nearestLine < 0.03f) continue;
    EXPECT_EQ(boxes[i].ground, mesh[i].ground) << "x " << mesh[i].x << " z " << mesh[i].z;
    if (boxes[i].ground && mesh[i].ground) {
      EXPECT_NEAR(boxes[i].height, mesh[i].height, 0.02f) << mesh[i].z;
    }
  }
  EXPECT_GT(grounds, static_cast<int>(mesh.size()) / 3);
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, PathCutterBoxesTest,
    testing::Values(BoxedGapCase{"OneGap", {{0, 0, 0}, {0, 0, 20}, {0, 0, 40}}, {20.0f}, {-2.8f, 0.0f, 2.8f}, 39.9f},
                    BoxedGapCase{"PastTheTrackEnd", {{0, 0, 0}, {0, 0, 20}, {0, 0, 40}}, {39.0f}, {0.0f}, 41.0f},
                    BoxedGapCase{"FarStretchBetweenThePlanes",
                                 {{0, 0, 0}, {0, 0, 40}, {15, 0, 55}, {30, 0, 40}, {30, 0, 0}},
                                 {20.0f},
                                 {0.0f, 30.0f},
                                 36.0f},
                    BoxedGapCase{"TwoGapsClose", {{0, 0, 0}, {0, 0, 30}, {0, 0, 60}}, {20.0f, 27.0f}, {0.0f, -2.0f}, 59.9f}),
    [](const testing::TestParamInfo<BoxedGapCase>& info) { return std::string(info.param.name); });
