// The track slab as boxes: the boxes follow the road's surface and edges, leave no seam where they
// meet at an angle, and RoadMeshCreator::CollideAsBoxes puts them in the mesh's place as the same ground.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/LayerMask.h"
#include "engine/path/PathHolder.h"
#include "engine/physics/Physics.h"
#include "engine/physics/colliders/BoxCollider.h"
#include "engine/physics/colliders/MeshCollider.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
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

}  // namespace
