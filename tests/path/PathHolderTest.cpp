/*
 * Checks PathHolder, the component that answers path queries in world space from anchors stored in
 * local space. Tests fill the anchors by hand, through SetAnchors or from JSON templates, then
 * query the holder and compare with values worked out from the object's transform. They also
 * change the transform or the anchors between queries to show that answers follow, and read
 * ContentErrors to see how bad input is reported.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/ContentErrors.h"
#include "engine/path/PathHolder.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "tests/support/ContentFixture.h"

namespace cw {
namespace {

// A tolerance of zero demands equal components.
void ExpectNear(const Vec3& a, const Vec3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class PathHolderTest : public test::ContentFixture {
 protected:
  // Adds a path of length 10 along local +z. The points field is written directly, so MarkChanged
  // must follow to tell the holder that its anchors are new.
  PathHolder* Straight(SceneObject* obj) {
    auto* h = obj->AddComponent<PathHolder>();
    h->points = {{0, 0, 0}, {0, 0, 10}};
    h->MarkChanged();
    return h;
  }
  World world;
};

TEST_F(PathHolderTest, QueriesFollowTheObjectsTransform) {
  SceneObject* track = SceneObject::Create("Track");
  track->transform.SetPosition({5, 1, -2});
  track->transform.SetRotation(EulerToQuat({0, 90, 0}));  // local forward turns to +x
  PathHolder* h = Straight(track);
  EXPECT_NEAR(h->Length(), 10.0f, 1e-4f);
  // Four units along +x from the object's position: 5 + 4 = 9, with y and z unchanged.
  ExpectNear(h->PointAtDistance(4.0f), {9, 1, -2}, 1e-4f);
  ExpectNear(h->RotationAtDistance(4.0f) * kForward, kRight, 1e-5f);
  ExpectNear(h->Tangent(0), kRight, 1e-5f);
  // With +y up, the right-hand side of travel along +x is -z.
  ExpectNear(h->Normal(0), {0, 0, -1}, 1e-5f);
  ExpectNear(h->Point(10), {15, 1, -2}, 1e-4f);
  // The path runs along x from 5, so the query at x = 12 projects to 7; its offsets in y and z
  // don't count.
  EXPECT_NEAR(h->ClosestDistance({12, 8, 3}), 7.0f, 1e-4f);
  ExpectNear(h->Up(), kUp, 1e-5f);

  // Moving the object moves the answers at the next query.
  track->transform.SetPosition({0, 0, 0});
  ExpectNear(h->PointAtDistance(4.0f), {4, 0, 0}, 1e-4f);
  // The path now ends at x = 10, so a query at x = 12 is clamped to the end. Nothing called
  // MarkChanged after the move.
  EXPECT_NEAR(h->ClosestDistance({12, 8, 3}), 10.0f, 1e-4f);
}

TEST_F(PathHolderTest, ParentScaleStretchesTheWorldPath) {
  SceneObject* parent = SceneObject::Create("Level");
  parent->transform.SetLocalScale({2, 2, 2});
  SceneObject* track = SceneObject::Create("Track", parent);
  PathHolder* h = Straight(track);
  EXPECT_NEAR(h->Length(), 20.0f, 1e-3f);
  // Distances are in world units: 5 along the doubled path is z = 5, not 10.
  ExpectNear(h->PointAtDistance(5.0f), {0, 0, 5}, 1e-4f);
  EXPECT_NEAR(h->ClosestDistance({3, 0, 12}), 12.0f, 1e-3f);
  EXPECT_EQ(h->VertexCount(), 21);  // spacing is in world units
  EXPECT_FLOAT_EQ(h->Time(20), 1.0f);
  // Only the parent changes here, so the holder must notice more than its own object's local
  // transform.
  parent->transform.SetLocalScale({1, 1, 1});
  EXPECT_NEAR(h->Length(), 10.0f, 1e-3f);
}

TEST_F(PathHolderTest, LoadsFromContentAndCopiesWithTemplates) {
  nlohmann::json node = {
      {"name", "Track"},
      {"components",
       {{{"type", "PathHolder"},
         {"fields",
          {{"points", {{0, 0, 0}, {0, 0, 10}, {10, 0, 20}}},
           {"space", "ThreeD"},
           {"closed", false},
           {"spacing", 0.5},
           {"rolls", {0, 10, 0}}}}}}}};
  auto tpl = Template::FromNode(node, "Templates/Track.json");
  ASSERT_TRUE(tpl);
  // A field that failed to load would have been counted here.
  EXPECT_EQ(ContentErrors::Count(), 0u);
  SceneObject* copy = tpl->Instantiate({0, 0, 100}, kIdentity);
  auto* h = copy->GetComponent<PathHolder>();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->Is3D());
  EXPECT_FALSE(h->IsClosed());
  ASSERT_EQ(h->points.size(), 3u);
  // The first anchor is the local origin, so it lands on the position given to Instantiate.
  ExpectNear(h->PointAtDistance(0.0f), {0, 0, 100}, 1e-4f);
  // The straight lines between anchors already measure 10 + 14.14 = 24.14, and a curve through the
  // same points can't be shorter.
  EXPECT_GT(h->Length(), 20.0f);
}

TEST_F(PathHolderTest, BadContentIsReportedByField) {
  nlohmann::json node = {
      {"name", "Track"},
      {"components", {{{"type", "PathHolder"}, {"fields", {{"space", "Curvy"}, {"points", "none"}}}}}}};
  // The result is ignored, since only the reports matter. Both fields are bad, so loading must go
  // on after the first problem to report the second.
  Template::FromNode(node, "Templates/Bad.json");
  std::vector<std::string> fields;
  for (const auto& e : ContentErrors::All()) {
    EXPECT_EQ(e.file, "Templates/Bad.json");
    fields.push_back(e.field);
  }
  // Sorted so that the test doesn't depend on the order of the reports.
  std::sort(fields.begin(), fields.end());
  EXPECT_EQ(fields, (std::vector<std::string>{"Track: PathHolder.points", "Track: PathHolder.space"}));
}

TEST_F(PathHolderTest, UnusableAnchorsAreReportedOnceAndQueriesStaySafe) {
  SceneObject* track = SceneObject::Create("Track");
  auto* h = track->AddComponent<PathHolder>();
  h->spacing = 0.0f;
  // The first query on these anchors; the ones after it must return zeros without reporting again.
  EXPECT_EQ(h->VertexCount(), 0);
  EXPECT_EQ(h->Length(), 0.0f);
  ExpectNear(h->PointAtDistance(3.0f, EndOfPath::Stop), {0, 0, 0}, 0.0f);
  EXPECT_EQ(h->ClosestDistance({1, 1, 1}), 0.0f);
  size_t reported = ContentErrors::Count();
  EXPECT_EQ(reported, 2u);  // no points; bad spacing
  for (const auto& e : ContentErrors::All()) {
    // This object was made in code, so its name stands where a template's path would be.
    EXPECT_EQ(e.file, "Track");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(e.field.rfind("PathHolder.", 0), 0u) << e.field;
  }
  h->Length();
  EXPECT_EQ(ContentErrors::Count(), reported);
}

TEST_F(PathHolderTest, SetAnchorsRebuilds) {
  SceneObject* track = SceneObject::Create("Track");
  PathHolder* h = Straight(track);
  // Querying first makes the holder answer for the old anchors, so a path kept from before
  // SetAnchors would show up as 10 below.
  EXPECT_NEAR(h->Length(), 10.0f, 1e-4f);
  PathAnchors a = h->Anchors();
  a.points.back() = {0, 0, 30};
  h->SetAnchors(a);
  EXPECT_NEAR(h->Length(), 30.0f, 1e-4f);
}

}  // namespace
}  // namespace cw
