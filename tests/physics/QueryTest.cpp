#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Physics.h"
#include "tests/physics/PhysicsFixture.h"

namespace cw::test {

using QueryTest = PhysicsFixture;

struct RayCase {
  const char* name;
  Vec3 origin;
  Vec3 direction;
  float maxDistance;
  uint32_t mask;
  bool triggers;
  const char* expect;  // name of the object hit, or "" for a miss
  float distance;
  friend void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }
};

class RaycastCases : public PhysicsFixture, public ::testing::WithParamInterface<RayCase> {};

// Along +z: a near box on layer 3 at z = 5, a far box on layer 4 at z = 10, a trigger on layer 5 at z = 2.
TEST_P(RaycastCases, NearestHitWithinMask) {
  Box("Near", Vec3(0.0f, 0.0f, 5.0f), Vec3(1.0f), false, 3);
  Box("Far", Vec3(0.0f, 0.0f, 10.0f), Vec3(1.0f), true, 4)->GetComponent<RigidBody>()->useGravity = false;
  Box("Zone", Vec3(0.0f, 0.0f, 2.0f), Vec3(1.0f), false, 5)->GetComponent<BoxCollider>()->isTrigger = true;
  const RayCase& c = GetParam();
  RaycastHit hit;
  const bool got = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, LayerMask{c.mask}, c.triggers);
  if (std::string(c.expect).empty()) {
    EXPECT_FALSE(got);
    EXPECT_EQ(hit.collider, nullptr);
    return;
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(hit.object->name, c.expect);
  EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  EXPECT_NEAR(hit.point.z, c.origin.z + c.distance, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  EXPECT_EQ(hit.rigidbody != nullptr, std::string(c.expect) == "Far");
}

INSTANTIATE_TEST_SUITE_P(
    Rays, RaycastCases,
    ::testing::Values(RayCase{"NearestOfTwo", {0, 0, 0}, {0, 0, 1}, 100, (1u << 3) | (1u << 4), true, "Near", 4.5f},
                      RayCase{"MaskSkipsNear", {0, 0, 0}, {0, 0, 2}, 100, 1u << 4, true, "Far", 9.5f},
                      RayCase{"TooShort", {0, 0, 0}, {0, 0, 1}, 4.0f, 1u << 3, true, "", 0},
                      RayCase{"WrongWay", {0, 0, 0}, {0, 0, -1}, 100, ~0u, true, "", 0},
                      RayCase{"TriggerHit", {0, 0, 0}, {0, 0, 1}, 100, ~0u, true, "Zone", 1.5f},
                      RayCase{"TriggerSkipped", {0, 0, 0}, {0, 0, 1}, 100, ~0u, false, "Near", 4.5f},
                      RayCase{"EmptyMask", {0, 0, 0}, {0, 0, 1}, 100, 0u, true, "", 0},
                      RayCase{"ZeroDirection", {0, 0, 0}, {0, 0, 0}, 100, ~0u, true, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, CheckSphereSeesTriggersUnlessTold) {
  Box("Zone", Vec3(0.0f), Vec3(2.0f), false, 12)->GetComponent<BoxCollider>()->isTrigger = true;
  EXPECT_TRUE(Physics::CheckSphere(Vec3(1.2f, 0.0f, 0.0f), 0.5f, LayerMask::All()));
  EXPECT_FALSE(Physics::CheckSphere(Vec3(1.2f, 0.0f, 0.0f), 0.5f, LayerMask::All(), false));
  EXPECT_FALSE(Physics::CheckSphere(Vec3(1.6f, 0.0f, 0.0f), 0.5f, LayerMask::All()));
  EXPECT_FALSE(Physics::CheckSphere(Vec3(0.0f), 0.5f, LayerMask::Of(3)));
  // Wholly inside counts too.
  EXPECT_TRUE(Physics::CheckSphere(Vec3(0.0f), 0.1f, LayerMask::Of(12)));
}

TEST_F(QueryTest, OverlapBoxListsCollidersInCreationOrder) {
  // Made in this order, placed in another: the result follows the making.
  SceneObject* c = Box("C", Vec3(2.0f, 0.0f, 0.0f), Vec3(1.0f), false);
  SceneObject* outside = Box("Outside", Vec3(0.0f, 5.0f, 0.0f), Vec3(1.0f), false);
  SceneObject* a = Box("A", Vec3(-2.0f, 0.0f, 0.0f), Vec3(1.0f), true);
  a->GetComponent<RigidBody>()->useGravity = false;
  SceneObject* b = Sphere("B", Vec3(0.0f), 0.5f, false);
  SceneObject* child = Box("Child", Vec3(0.0f), Vec3(0.5f), false);
  child->transform.SetParent(a, false);
  child->transform.SetLocalPosition(Vec3(0.0f, 0.0f, 1.0f));
  auto found = Physics::OverlapBox(Vec3(0.0f), Vec3(3.0f, 1.0f, 2.0f), kIdentity, LayerMask::All());
  std::vector<std::string> names;
  for (Collider* col : found) names.push_back(col->Owner()->name);
  EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "B", "Child"}));
  (void)outside;
  (void)b;
  (void)c;
  // Turned by 90 degrees about y, a long thin box reaches along z instead of x.
  auto turned = Physics::OverlapBox(Vec3(0.0f, 0.0f, 0.0f), Vec3(3.0f, 0.2f, 0.2f), EulerToQuat(Vec3(0.0f, 90.0f, 0.0f)),
                                    LayerMask::All());
  names.clear();
  for (Collider* col : turned) names.push_back(col->Owner()->name);
  EXPECT_EQ(names, (std::vector<std::string>{"B"}));
}

TEST_F(QueryTest, QueriesFollowObjectsMovedByCodeBeforeAnyStep) {
  SceneObject* o = Box("Moved", Vec3(0.0f), Vec3(1.0f), false);
  EXPECT_TRUE(Physics::CheckSphere(Vec3(0.0f), 0.1f, LayerMask::All()));
  o->transform.SetPosition(Vec3(10.0f, 0.0f, 0.0f));
  EXPECT_FALSE(Physics::CheckSphere(Vec3(0.0f), 0.1f, LayerMask::All()));
  EXPECT_EQ(Physics::OverlapSphere(Vec3(10.0f, 0.0f, 0.0f), 0.1f, LayerMask::All()).size(), 1u);
  o->SetActive(false);
  EXPECT_TRUE(Physics::OverlapSphere(Vec3(10.0f, 0.0f, 0.0f), 0.1f, LayerMask::All()).empty());
  o->SetActive(true);
  SceneObject::Destroy(o);
  Steps(1);
  EXPECT_TRUE(Physics::OverlapSphere(Vec3(10.0f, 0.0f, 0.0f), 0.1f, LayerMask::All()).empty());
}

// The bounds Bullet holds for a collider's own object (a static or trigger collider).
btVector3 HeldSize(PhysicsWorld& physics, const Collider* c) {
  const auto& objects = physics.Bullet().getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    if (physics.ColliderOf(objects[i], 0) != c) continue;
    btVector3 lo, hi;
    objects[i]->getCollisionShape()->getAabb(objects[i]->getWorldTransform(), lo, hi);
    return hi - lo;
  }
  ADD_FAILURE() << "no Bullet object for " << c->Owner()->name;
  return btVector3(0, 0, 0);
}

// A query brings every pose up to date (in the order the step would, so play is the same either
// way) and the settings of what lies on its layers; a collider on another layer whose shape changed
// gets it from the step, or from a query that sees it. The runner's ground ray each step used to look
// over every piece's settings before the step looked again.
TEST_F(QueryTest, AQueryTakesEveryMoveButOnlyTheSettingsOfItsLayers) {
  auto* ground = Box("Ground", Vec3(0.0f), Vec3(1.0f), false, 8)->GetComponent<BoxCollider>();
  auto* other = Box("Other", Vec3(0.0f, 0.0f, 5.0f), Vec3(1.0f), false, 3)->GetComponent<BoxCollider>();
  Steps(1);
  const LayerMask groundOnly = LayerMask::Of(8);
  RaycastHit hit;
  ground->size = Vec3(4.0f);
  other->size = Vec3(4.0f);
  ASSERT_TRUE(Physics::Raycast(Vec3(1.5f, 5.0f, 0.0f), -kUp, hit, 10.0f, groundOnly));
  EXPECT_EQ(hit.collider, ground);
  EXPECT_NEAR(HeldSize(*physics, ground).x(), 4.0f, 0.1f);
  EXPECT_NEAR(HeldSize(*physics, other).x(), 1.0f, 0.1f);  // its size waits for the step
  EXPECT_TRUE(Physics::Raycast(Vec3(1.5f, 5.0f, 5.0f), -kUp, hit, 10.0f, LayerMask::Of(3)));
  EXPECT_NEAR(HeldSize(*physics, other).x(), 4.0f, 0.1f);  // a query that sees it takes it

  // A move is taken by any query, with a change of size that came with it; a collider made since is
  // found by a query of its layer; the step takes what is left.
  other->size = Vec3(2.0f);
  other->Owner()->transform.SetPosition(Vec3(30.0f, 0.0f, 5.0f));
  Box("Fresh", Vec3(30.0f, 0.0f, 15.0f), Vec3(1.0f), false, 8);
  ASSERT_TRUE(Physics::Raycast(Vec3(30.0f, 5.0f, 15.0f), -kUp, hit, 10.0f, groundOnly));
  EXPECT_EQ(hit.object->name, "Fresh");
  EXPECT_NEAR(HeldSize(*physics, other).x(), 2.0f, 0.1f);
  EXPECT_FALSE(Physics::Raycast(Vec3(1.5f, 5.0f, 5.0f), -kUp, hit, 10.0f, LayerMask::Of(3)));
  other->size = Vec3(6.0f);
  Steps(1);
  EXPECT_NEAR(HeldSize(*physics, other).x(), 6.0f, 0.1f);
}

// However an object comes to be somewhere else, the next query finds it there and nothing where it
// was: syncs take only what moved, so every way of moving must reach them.
class QueriesFollowMoves;
struct MoveCase {
  const char* name;
  Vec3 was;
  // Builds the objects, steps once, moves them and returns where the collider's centre now is.
  Vec3 (*act)(QueriesFollowMoves& t);
  bool trigger = false;  // the collider looked for is a trigger (radius 0.9, around a unit box), else a unit box
};

class QueriesFollowMoves : public QueryTest, public ::testing::WithParamInterface<MoveCase> {
 public:
  SceneObject* StaticBox(const char* name, Vec3 at) { return Box(name, at, Vec3(1.0f), false); }
  SceneObject* BodyBox(const char* name, Vec3 at) { return Box(name, at); }
  void Step(int n) { Steps(n); }
};

const MoveCase kMoveCases[] = {
    {"ParentMoved", Vec3(0.0f),
     [](QueriesFollowMoves& t) {
       SceneObject* parent = SceneObject::Create("Parent");
       t.StaticBox("Child", Vec3(0.0f))->transform.SetParent(parent);
       t.Step(1);
       parent->transform.SetPosition(Vec3(8.0f, 0.0f, 0.0f));
       return Vec3(8.0f, 0.0f, 0.0f);
     }},
    {"GrandparentMovedTwiceBetweenQueries", Vec3(0.0f),
     [](QueriesFollowMoves& t) {
       SceneObject* top = SceneObject::Create("Top");
       SceneObject* mid = SceneObject::Create("Mid", top);
       t.StaticBox("Leaf", Vec3(0.0f))->transform.SetParent(mid);
       t.Step(1);
       top->transform.SetPosition(Vec3(3.0f, 0.0f, 0.0f));
       top->transform.SetPosition(Vec3(-6.0f, 0.0f, 0.0f));
       return Vec3(-6.0f, 0.0f, 0.0f);
     }},
    {"MovedWhileInactive", Vec3(0.0f),
     [](QueriesFollowMoves& t) {
       SceneObject* o = t.StaticBox("Away", Vec3(0.0f));
       t.Step(1);
       o->SetActive(false);
       o->transform.SetPosition(Vec3(0.0f, 0.0f, 7.0f));
       t.Step(1);
       o->SetActive(true);
       return Vec3(0.0f, 0.0f, 7.0f);
     }},
    {"ChildOfAKinematicBody", Vec3(2.0f, 0.0f, 0.0f),
     [](QueriesFollowMoves& t) {
       SceneObject* carrier = SceneObject::Create("Carrier");
       carrier->AddComponent<RigidBody>()->isKinematic = true;
       t.StaticBox("Part", Vec3(2.0f, 0.0f, 0.0f))->transform.SetParent(carrier);
       t.Step(1);
       carrier->transform.SetPosition(Vec3(0.0f, 0.0f, -9.0f));
       return Vec3(2.0f, 0.0f, -9.0f);
     }},
    {"TriggerOnAFallingBody", Vec3(0.0f, 20.0f, 0.0f),
     [](QueriesFollowMoves& t) {
       SceneObject* o = t.BodyBox("Faller", Vec3(0.0f, 20.0f, 0.0f));
       auto* sensor = o->AddComponent<SphereCollider>();
       sensor->isTrigger = true;
       sensor->radius = 0.9f;
       t.Step(30);  // moved by the steps' write-back only
       return o->transform.Position();
     },
     true},
};

TEST_P(QueriesFollowMoves, TheNextQueryFindsTheColliderWhereItIsNow) {
  const MoveCase& c = GetParam();
  const Vec3 at = c.act(*this);
  ASSERT_GT(glm::distance(at, c.was), 1.0f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(at + Vec3(0.0f, 3.0f, 0.0f), -kUp, hit, 2.7f, LayerMask::All(), c.trigger));
  EXPECT_EQ(hit.collider->isTrigger, c.trigger);
  EXPECT_NEAR(hit.point.y, at.y + (c.trigger ? 0.9f : 0.5f), 0.02f);
  EXPECT_FALSE(Physics::CheckSphere(c.was, 0.1f, LayerMask::All(), c.trigger));
}

INSTANTIATE_TEST_SUITE_P(Moves, QueriesFollowMoves, ::testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace cw::test
