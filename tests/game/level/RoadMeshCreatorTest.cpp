// The track mesh objects: names, placement at the world origin, ground marking, colliders, materials
// and the texture tiling, and TrackGap's missing stretch.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/mesh/Mesh.h"
#include "engine/mesh/MeshHolder.h"
#include "engine/path/PathHolder.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/colliders/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "game/GameManager.h"
#include "track/RoadMeshCreator.h"
#include "track/TrackGap.h"

namespace {

// Builds real tracks in a small world and compares the child objects, meshes, colliders and
// materials that RoadMeshCreator::CreateTrack leaves behind with counts derived from the path. A
// test calls MakeTrack, changes what it wants to vary, builds, then reads the result through
// TopObject, SideObject and UndersideObject. Expected triangle counts come from the path's vertex
// count, since each path vertex gives one ring of the slab. TrackGap is tested last and needs the
// meshes to be built before it can cut them.
class RoadMeshCreatorTest : public testing::Test {
 protected:
  // A closed track ignores length and uses a fixed diamond of four points; an open one is a
  // straight line along local z. Nothing is built here, so a test can still alter the component
  // before calling CreateTrack.
  RoadMeshCreator* MakeTrack(float length, bool closed = false) {
    cw::SceneObject* track = cw::SceneObject::Create("Track");
    track->transform.SetPosition({3, 0.5f, -2});  // the meshes stay at the world origin regardless
    track->transform.SetEuler({0, 30, 0});
    path = track->AddComponent<cw::PathHolder>();
    if (closed) path->points = {{0, 0, 0}, {20, 0, 20}, {0, 0, 40}, {-20, 0, 20}};
    else path->points = {{0, 0, 0}, {0, 0, length}};
    path->closed = closed;
    path->MarkChanged();
    auto* roads = track->AddComponent<RoadMeshCreator>();
    roads->roadWidth = 4.0f;
    roads->layer = 8;
    roads->roadMaterial = road;
    roads->sideMaterial = side;
    roads->undersideMaterial = under;
    return roads;
  }
  static std::shared_ptr<cw::Mesh> MeshOf(cw::SceneObject* o) { return o->GetComponent<cw::MeshHolder>()->sharedMesh; }

  cw::World world;
  // Each MakeTrack call overwrites this, so after two calls it refers to the second track's path
  // only.
  cw::PathHolder* path = nullptr;
  // Every track made within one test shares these three materials. The framework constructs a new
  // fixture for each test, so a tiling written by one test does not reach the next.
  std::shared_ptr<cw::Material> road = std::make_shared<cw::Material>();
  std::shared_ptr<cw::Material> side = std::make_shared<cw::Material>();
  std::shared_ptr<cw::Material> under = std::make_shared<cw::Material>();
};

TEST_F(RoadMeshCreatorTest, BuildsThreeGroundObjectsAtTheWorldOrigin) {
  RoadMeshCreator* roads = MakeTrack(200.0f);
  roads->CreateTrack();
  const int n = path->VertexCount();
  // On an open path n rings leave n - 1 stretches between them. The top and underside take two
  // triangles per stretch and the two walls together four; the underside gets no collider.
  struct Expect {
    cw::SceneObject* object;
    const char* name;
    size_t triangles;
    size_t colliders;
    std::shared_ptr<cw::Material> material;
  } expected[] = {{roads->TopObject(), "TrackMesh", 2u * (n - 1), 1, road},
                  {roads->SideObject(), "TrackMeshSide", 4u * (n - 1), 1, side},
                  {roads->UndersideObject(), "TrackMeshUnder", 2u * (n - 1), 0, under}};
  for (const Expect& e : expected) {
    ASSERT_NE(e.object, nullptr) << e.name;
    EXPECT_EQ(e.object->name, e.name);
    EXPECT_EQ(e.object->Parent(), roads->Owner());
    EXPECT_NEAR(glm::length(e.object->transform.Position()), 0.0f, 1e-5f) << e.name;
    // Two unit quaternions have a dot product of 1 when they are equal, so this shows that the
    // parent's 30 degree yaw is cancelled.
    EXPECT_NEAR(glm::dot(e.object->transform.Rotation(), cw::kIdentity), 1.0f, 1e-5f) << e.name;
    EXPECT_EQ(e.object->tag, "Ground");
    EXPECT_TRUE(e.object->isStatic);
    EXPECT_EQ(e.object->layer, 8);
    auto mesh = MeshOf(e.object);
    ASSERT_NE(mesh, nullptr);
    // All three meshes carry the whole slab's vertices, eight per ring, and differ in which
    // triangles they list.
    EXPECT_EQ(mesh->vertices.size(), 8u * n);
    EXPECT_EQ(mesh->TriangleCount(), e.triangles) << e.name;
    EXPECT_EQ(e.object->GetComponents<cw::MeshCollider>().size(), e.colliders) << e.name;
    EXPECT_EQ(e.object->GetComponent<cw::MeshRenderer>()->SharedMaterial(), e.material) << e.name;
  }
  // The path follows the track object's pose, so the mesh does too, in world coordinates.
  EXPECT_NEAR(glm::length(MeshOf(roads->TopObject())->bounds.center - path->PointAtDistance(100.0f)), 0.0f, 0.6f);
  EXPECT_NEAR(road->TextureScale().y, 20.0f, 1e-3f);  // 200 units x 0.1
  EXPECT_FLOAT_EQ(road->TextureScale().x, 1.0f);
}

// The road the runner walks on is the game's ground surface; its sides and underside are not.
TEST_F(RoadMeshCreatorTest, TheRoadTakesTheGamesGroundSurface) {
  cw::SceneObject* controller = cw::SceneObject::Create("GameController");
  controller->SetActive(false);  // no level of its own
  auto* game = controller->AddComponent<GameManager>();
  // The instance is registered by hand around the build, because CreateTrack has to find the
  // ground material while it runs.
  game->RegisterInstance();
  game->groundMaterial = std::make_shared<cw::PhysicsMaterial>();
  game->groundMaterial->friction = 0.05f;
  RoadMeshCreator* roads = MakeTrack(50.0f);
  roads->CreateTrack();
  // This comes before the ASSERT lines, which return from the test on failure and would otherwise
  // leave the instance registered.
  game->UnregisterInstance();
  auto* top = roads->TopObject()->GetComponent<cw::MeshCollider>();
  auto* sides = roads->SideObject()->GetComponent<cw::MeshCollider>();
  ASSERT_NE(top, nullptr);
  ASSERT_NE(sides, nullptr);
  EXPECT_EQ(top->material, game->groundMaterial);
  EXPECT_FLOAT_EQ(top->Friction(), 0.05f);
  EXPECT_EQ(sides->material, nullptr);
  EXPECT_FLOAT_EQ(sides->Friction(), cw::PhysicsMaterial::kDefaultFriction);
}

TEST_F(RoadMeshCreatorTest, ClosedPathsJoinTheLastRing) {
  RoadMeshCreator* roads = MakeTrack(0.0f, true);
  roads->CreateTrack();
  const size_t n = static_cast<size_t>(path->VertexCount());
  // Joining the last ring to the first adds one stretch, so n rings give n stretches instead of n
  // - 1.
  EXPECT_EQ(MeshOf(roads->TopObject())->TriangleCount(), 2 * n);
  EXPECT_EQ(MeshOf(roads->SideObject())->TriangleCount(), 4 * n);
  EXPECT_EQ(MeshOf(roads->UndersideObject())->TriangleCount(), 2 * n);
}

TEST_F(RoadMeshCreatorTest, RebuildingReusesTheObjectsAndAddsColliders) {
  RoadMeshCreator* roads = MakeTrack(50.0f);
  roads->CreateTrack();
  cw::SceneObject* top = roads->TopObject();
  roads->CreateTrack();
  EXPECT_EQ(roads->TopObject(), top);
  EXPECT_EQ(roads->Owner()->Children().size(), 3u);
  // The objects are reused but each build adds another collider, so two builds leave two on the
  // top and two on the sides.
  EXPECT_EQ(top->GetComponents<cw::MeshCollider>().size(), 2u);
  EXPECT_EQ(roads->SideObject()->GetComponents<cw::MeshCollider>().size(), 2u);
}

TEST_F(RoadMeshCreatorTest, TheLastBuiltTrackSetsTheSharedTiling) {
  RoadMeshCreator* first = MakeTrack(200.0f);
  first->CreateTrack();
  RoadMeshCreator* second = MakeTrack(50.0f);
  second->CreateTrack();
  // Both tracks write to the same road material: the first sets 200 x 0.1 = 20, then the second
  // replaces it with 50 x 0.1 = 5.
  EXPECT_NEAR(road->TextureScale().y, 5.0f, 1e-3f);
}

TEST_F(RoadMeshCreatorTest, WithoutAllThreeMaterialsNoneIsAssigned) {
  RoadMeshCreator* roads = MakeTrack(20.0f);
  roads->sideMaterial = nullptr;
  roads->CreateTrack();
  EXPECT_EQ(roads->TopObject()->GetComponent<cw::MeshRenderer>()->SharedMaterial(), nullptr);
  // A 20 unit track would have set 2 here, so 1 shows that the tiling is skipped along with the
  // assignment, while the mesh is still built.
  EXPECT_FLOAT_EQ(road->TextureScale().y, 1.0f);
  EXPECT_EQ(MeshOf(roads->TopObject())->TriangleCount(), 2u * (path->VertexCount() - 1));
}

TEST_F(RoadMeshCreatorTest, WithoutAPathNothingIsBuilt) {
  cw::SceneObject* bare = cw::SceneObject::Create("Bare");
  auto* roads = bare->AddComponent<RoadMeshCreator>();
  roads->CreateTrack();
  EXPECT_EQ(roads->TopObject(), nullptr);
  EXPECT_TRUE(bare->Children().empty());
}

TEST_F(RoadMeshCreatorTest, TrackGapRemovesOnlyItsStretch) {
  RoadMeshCreator* roads = MakeTrack(100.0f);
  auto* gap = roads->Owner()->AddComponent<TrackGap>();
  gap->gapStart = 40.0f;
  gap->gapLength = 6.0f;
  EXPECT_FALSE(gap->Apply());  // no meshes yet
  roads->CreateTrack();
  const size_t before = MeshOf(roads->TopObject())->TriangleCount();
  ASSERT_TRUE(gap->Apply());
  auto top = MeshOf(roads->TopObject());
  // The top has two triangles per stretch between rings, so halving the loss gives the number of
  // stretches removed.
  const size_t removedRings = (before - top->TriangleCount()) / 2;
  // A stretch that only partly overlaps the gap is removed whole. With rings about one unit apart,
  // a 6 unit gap therefore takes 6 stretches when it lines up with them and more when it straddles
  // one at each end.
  EXPECT_GE(removedRings, 6u);
  EXPECT_LE(removedRings, 8u);
  for (size_t t = 0; t < top->TriangleCount(); ++t) {
    // No remaining triangle reaches into the stretch (distance = z on this straight path, before the pose).
    float lo = 1e9f, hi = -1e9f;
    for (int k = 0; k < 3; ++k) {
      // Triangles() is a flat index list, three entries per triangle. The vertex is measured by
      // its distance along the path, which makes the track's own pose irrelevant.
      const float d = path->ClosestDistance(top->vertices[top->Triangles()[3 * t + k]]);
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
    // The whole triangle must lie on one side of the gap. One spanning 39 to 47 has no vertex
    // inside the gap yet fails both conditions, as it would bridge the hole.
    EXPECT_TRUE(hi <= 40.0f + 1e-3f || lo >= 46.0f - 1e-3f) << "triangle " << t << " spans " << lo << ".." << hi;
  }
  // The sides start with twice the top's triangles and lose four per stretch. With 200 before and
  // 7 stretches removed, the sides keep 400 - 28 = 372 and the underside 200 - 14 = 186.
  EXPECT_EQ(MeshOf(roads->SideObject())->TriangleCount(), 2 * before - 4 * removedRings);
  EXPECT_EQ(MeshOf(roads->UndersideObject())->TriangleCount(), before - 2 * removedRings);
}

}  // namespace
