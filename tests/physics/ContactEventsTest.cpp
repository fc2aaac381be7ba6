#include <algorithm>
#include <gtest/gtest.h>

#include "engine/physics/ContactEvents.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/scene/Assets.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/physics/Recorder.h"
#include "tests/support/CaseNames.h"

namespace cw::test {

using ContactEventsTest = PhysicsFixture;

TEST_F(ContactEventsTest, KinematicAgainstStaticBeginsOncePerTouch) {
  SceneObject* button = Box("Button", Vec3(0.0f), Vec3(1.0f), false);
  SceneObject* hand = Box("Hand", Vec3(-3.0f, 0.0f, 0.0f));
  hand->GetComponent<RigidBody>()->isKinematic = true;
  auto* rb = button->AddComponent<Recorder>();
  auto* rh = hand->AddComponent<Recorder>();
  Steps(3);
  EXPECT_EQ(rb->begins, 0);
  for (int touch = 1; touch <= 2; ++touch) {
    hand->transform.SetPosition(Vec3(-0.9f, 0.0f, 0.0f));  // overlapping the button by 0.1
    Steps(20);
    EXPECT_EQ(rb->begins, touch);
    EXPECT_EQ(rh->begins, touch);
    hand->transform.SetPosition(Vec3(-3.0f, 0.0f, 0.0f));
    Steps(3);
  }
  EXPECT_EQ(rb->last.other, hand);
  EXPECT_EQ(rb->last.otherBody, hand->GetComponent<RigidBody>());
  EXPECT_EQ(rh->last.otherBody, nullptr);
  EXPECT_FALSE(rh->last.contactPoints.empty());
}

TEST_F(ContactEventsTest, DynamicAgainstStaticBeginsOnceWhileResting) {
  SceneObject* ground = MeshGround();
  SceneObject* ball = Sphere("Ball", Vec3(0.0f, 1.5f, 0.0f), 0.5f);
  auto* rg = ground->AddComponent<Recorder>();
  auto* rs = ball->AddComponent<Recorder>();
  Steps(240);
  EXPECT_NEAR(ball->transform.Position().y, 0.5f, 0.02f);
  EXPECT_EQ(rg->begins, 1);
  EXPECT_EQ(rs->begins, 1);
  // It fell about a metre: the ball saw the ground come up at it.
  EXPECT_GT(rs->last.relativeVelocity.y, 3.0f);
  EXPECT_LT(rg->last.relativeVelocity.y, -3.0f);
}

// How the collider that passes through the trigger is carried.
enum class Mover { Kinematic, Dynamic, NoBody };
void PrintTo(Mover m, std::ostream* os) {
  *os << (m == Mover::Kinematic ? "Kinematic" : m == Mover::Dynamic ? "Dynamic" : "NoBody");
}

class TriggerOrder : public PhysicsFixture, public ::testing::WithParamInterface<Mover> {};

TEST_P(TriggerOrder, EnterStayExitInOrder) {
  std::vector<std::string> log;
  SceneObject* zone = Box("Zone", Vec3(0.0f), Vec3(2.0f), false);
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  zone->AddComponent<Recorder>()->log = &log;
  SceneObject* probe = Sphere("Probe", Vec3(-5.0f, 0.0f, 0.0f), 0.25f, GetParam() != Mover::NoBody);
  if (auto* body = probe->GetComponent<RigidBody>()) {
    body->isKinematic = GetParam() == Mover::Kinematic;
    body->useGravity = false;
  }
  probe->AddComponent<Recorder>()->log = &log;
  Steps(2);
  probe->transform.SetPosition(Vec3(0.0f));
  Steps(5);
  probe->transform.SetPosition(Vec3(5.0f, 0.0f, 0.0f));
  Steps(3);
  const std::vector<std::string> expected = {
      "Zone enter Probe", "Probe enter Zone", "Zone stay Probe", "Probe stay Zone", "Zone stay Probe",
      "Probe stay Zone",  "Zone stay Probe",  "Probe stay Zone", "Zone stay Probe", "Probe stay Zone",
      "Zone exit Probe",  "Probe exit Zone"};
  EXPECT_EQ(log, expected);
}

INSTANTIATE_TEST_SUITE_P(Movers, TriggerOrder, ::testing::Values(Mover::Kinematic, Mover::Dynamic, Mover::NoBody),
                         cw::test::CaseName());

TEST_F(ContactEventsTest, EventsSurviveDestructionInsideCallbacks) {
  std::vector<std::string> log;
  SceneObject* ground = MeshGround();
  std::vector<SceneObject*> boxes;
  for (int i = 0; i < 3; ++i) {
    boxes.push_back(Box("Box" + std::to_string(i), Vec3(-3.0f + 3.0f * i, 0.49f, 0.0f)));
    boxes.back()->AddComponent<Recorder>()->log = &log;
  }
  auto* rg = ground->AddComponent<Recorder>();
  rg->log = &log;
  // The first contact the ground hears of destroys that box and the ground itself, and deactivates Box2.
  rg->onBegin = [&](const Collision& c) {
    SceneObject::Destroy(c.other);
    SceneObject::Destroy(ground);
    boxes[2]->SetActive(false);
  };
  const Ref<SceneObject> box0 = boxes[0];
  Steps(1);
  // Box0 was destroyed and Box2 deactivated before their turn; Box1 still hears of the ground.
  EXPECT_EQ(log, (std::vector<std::string>{"Ground begin Box0", "Box1 begin Ground"}));
  EXPECT_FALSE(box0);
  Steps(10);
  EXPECT_EQ(physics->Events().OpenPairs(), 0u);
  EXPECT_EQ(world->GetScene().RootObjects().size(), 2u);  // Box1 and the inactive Box2
}

TEST_F(ContactEventsTest, TriggerLeftSilentlyWhenColliderIsDisabled) {
  SceneObject* zone = Box("Zone", Vec3(0.0f), Vec3(2.0f), false);
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* rz = zone->AddComponent<Recorder>();
  SceneObject* probe = Sphere("Probe", Vec3(0.0f), 0.25f, false);
  Steps(3);
  EXPECT_EQ(rz->enters, 1);
  probe->GetComponent<SphereCollider>()->SetEnabled(false);
  Steps(3);
  EXPECT_EQ(rz->exits, 0);
  probe->GetComponent<SphereCollider>()->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(rz->enters, 2);
}

// A trigger without a body is not tested again against what has not moved (a lift volume over a wall of
// sleeping pieces): the pair's last answer must still hold, and a move of either side must be seen.
TEST_F(ContactEventsTest, AStandingTriggerKeepsWhatRestsInItAndSeesEveryMove) {
  std::vector<std::string> log;
  SceneObject* zone = Box("Zone", Vec3(0.0f), Vec3(2.0f), false);
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  zone->AddComponent<Recorder>()->log = &log;
  SceneObject* flag = Box("Flag", Vec3(-0.5f, 0.0f, 3.0f), Vec3(1.0f), false);
  flag->GetComponent<BoxCollider>()->isTrigger = true;
  flag->AddComponent<Recorder>()->log = &log;
  SceneObject* sleeper = Sphere("Sleeper", Vec3(0.5f, 0.0f, 0.0f), 0.25f);
  sleeper->GetComponent<RigidBody>()->useGravity = false;
  sleeper->GetComponent<RigidBody>()->startAsleep = true;
  SceneObject* still = Sphere("Still", Vec3(-0.5f, 0.0f, 0.0f), 0.25f);
  still->GetComponent<RigidBody>()->isKinematic = true;
  SceneObject* wall = Box("Wall", Vec3(0.0f, 0.5f, 0.0f), Vec3(0.5f), false);
  Steps(1);
  log.clear();
  Steps(10);
  ASSERT_TRUE(sleeper->GetComponent<RigidBody>()->IsSleeping());
  // Every step: the three in the zone stay; nothing is in the flag.
  EXPECT_EQ(log.size(), 30u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Zone stay Sleeper"), 10);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Zone stay Still"), 10);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Zone stay Wall"), 10);

  // A static collider and a standing kinematic body moved out by code, then back.
  wall->transform.SetPosition(Vec3(0.0f, 5.0f, 0.0f));
  still->transform.SetPosition(Vec3(-0.5f, 0.0f, 3.0f));
  log.clear();
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Zone exit Still", "Zone exit Wall", "Flag enter Still", "Zone stay Sleeper"}));
  Steps(5);
  // The flag is moved off the standing body.
  flag->transform.SetPosition(Vec3(-5.0f, 0.0f, 3.0f));
  log.clear();
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Flag exit Still", "Zone stay Sleeper"}));
  wall->transform.SetPosition(Vec3(0.0f, 0.5f, 0.0f));
  still->transform.SetPosition(Vec3(-0.5f, 0.0f, 0.0f));
  log.clear();
  Steps(1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Zone enter Still"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Zone enter Wall"), 1);
}

TEST_F(ContactEventsTest, TriggerRidingOnAKinematicBodyMeetsStaticColliders) {
  SceneObject* button = Box("Button", Vec3(3.0f, 0.0f, 0.0f), Vec3(1.0f), false);
  SceneObject* hand = SceneObject::Create("Hand");
  hand->AddComponent<RigidBody>()->isKinematic = true;
  SceneObject* palm = Sphere("Palm", Vec3(0.0f), 0.5f, false);
  palm->transform.SetParent(hand);
  palm->GetComponent<SphereCollider>()->isTrigger = true;
  auto* onHand = hand->AddComponent<Recorder>();
  auto* onPalm = palm->AddComponent<Recorder>();
  auto* onButton = button->AddComponent<Recorder>();
  Steps(2);
  EXPECT_EQ(onPalm->enters, 0);
  EXPECT_EQ(palm->GetComponent<SphereCollider>()->AttachedBody(), hand->GetComponent<RigidBody>());
  hand->transform.SetPosition(Vec3(2.2f, 0.0f, 0.0f));
  Steps(1);
  EXPECT_EQ(onPalm->enters, 1);
  EXPECT_EQ(onHand->enters, 1);
  EXPECT_EQ(onButton->enters, 1);
  EXPECT_EQ(onButton->begins, 0);  // a trigger never collides
}

TEST_F(ContactEventsTest, TwoTriggersMeetOnlyWhenOneRidesOnABody) {
  SceneObject* flag = Box("Flag", Vec3(0.0f), Vec3(2.0f), false);
  flag->GetComponent<BoxCollider>()->isTrigger = true;
  std::vector<std::string> log;
  flag->AddComponent<Recorder>()->log = &log;
  SceneObject* still = Sphere("Still", Vec3(0.5f, 0.0f, 0.0f), 0.25f, false);
  still->GetComponent<SphereCollider>()->isTrigger = true;
  SceneObject* sensor = Sphere("Sensor", Vec3(-0.5f, 0.0f, 0.0f), 0.25f);
  sensor->GetComponent<RigidBody>()->isKinematic = true;
  sensor->GetComponent<SphereCollider>()->isTrigger = true;
  auto* rs = sensor->AddComponent<Recorder>();
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Flag enter Sensor"}));  // not the other static trigger
  EXPECT_EQ(rs->enters, 1);
}

// With the shipped layer matrix, the hand sweeping through the runner's sensor sets nothing off and
// does not push him, while a scoring piece sweeping through it does.
TEST_F(ContactEventsTest, HandPassesTheRunnerUnnoticed) {
  physics->LoadSettings("Settings/Physics");
  ASSERT_EQ(ContentErrors::Count(), 0u);
  SceneObject* runner = Sphere("Runner", Vec3(0.0f), 0.5f, true, PhysicsSettings::kLayerPlayer);
  runner->GetComponent<RigidBody>()->isKinematic = true;
  runner->GetComponent<SphereCollider>()->isTrigger = true;
  SceneObject* body = Box("RunnerBody", Vec3(0.0f, 0.0f, 5.0f), Vec3(1.0f), true, PhysicsSettings::kLayerPlayer);
  body->GetComponent<RigidBody>()->useGravity = false;
  SceneObject* hand = Box("Hand", Vec3(-4.0f, 0.0f, 0.0f), Vec3(1.0f), true, PhysicsSettings::kLayerHand);
  hand->GetComponent<RigidBody>()->isKinematic = true;
  SceneObject* piece = Box("Piece", Vec3(4.0f, 0.0f, 0.0f), Vec3(1.0f), true, PhysicsSettings::kLayerScoring);
  piece->GetComponent<RigidBody>()->isKinematic = true;
  std::vector<std::string> log;
  runner->AddComponent<Recorder>()->log = &log;
  body->AddComponent<Recorder>()->log = &log;
  Steps(2);
  for (float x = -4.0f; x <= 0.0f; x += 0.25f) {
    hand->transform.SetPosition(Vec3(x, 0.0f, 0.0f));
    Steps(1);
  }
  for (float z = 0.0f; z <= 5.0f; z += 0.25f) {  // the hand on through the runner's body
    hand->transform.SetPosition(Vec3(0.0f, 0.0f, z));
    Steps(1);
  }
  EXPECT_EQ(log, std::vector<std::string>{});
  EXPECT_NEAR(body->transform.Position().z, 5.0f, 1e-4f);
  piece->transform.SetPosition(Vec3(0.5f, 0.0f, 0.0f));
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Runner enter Piece"}));
}

TEST_F(ContactEventsTest, TriggerFlagChangedAtRunTime) {
  SceneObject* zone = Box("Zone", Vec3(0.0f), Vec3(2.0f), false);
  auto* rz = zone->AddComponent<Recorder>();
  SceneObject* probe = Sphere("Probe", Vec3(0.0f, 0.5f, 0.0f), 0.25f);
  probe->GetComponent<RigidBody>()->useGravity = false;
  Steps(2);
  EXPECT_EQ(rz->begins, 1);
  EXPECT_EQ(rz->enters, 0);
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  Steps(2);
  EXPECT_EQ(rz->enters, 1);
  EXPECT_EQ(rz->stays, 1);
  EXPECT_EQ(rz->begins, 1);
}

TEST_F(ContactEventsTest, CollisionGoesToTheBodyObjectOfAChildCollider) {
  SceneObject* ground = MeshGround();
  SceneObject* body = SceneObject::Create("Body");
  body->transform.SetPosition(Vec3(0.0f, 1.0f, 0.0f));
  body->AddComponent<RigidBody>();
  SceneObject* part = SceneObject::Create("Part", body);
  part->transform.SetLocalPosition(Vec3(0.0f, -0.5f, 0.0f));
  part->AddComponent<BoxCollider>();
  auto* onBody = body->AddComponent<Recorder>();
  auto* onPart = part->AddComponent<Recorder>();
  auto* onGround = ground->AddComponent<Recorder>();
  Steps(90);
  EXPECT_EQ(onBody->begins, 1);
  EXPECT_EQ(onPart->begins, 1);
  EXPECT_EQ(onGround->begins, 1);
  EXPECT_EQ(onGround->last.other, part);
  EXPECT_EQ(onGround->last.otherBody, body->GetComponent<RigidBody>());
  EXPECT_NEAR(body->transform.Position().y, 1.0f, 0.02f);  // the part hangs 0.5 below
}


// Which collider each trigger event named.
struct Named : Component {
  static void Reflect(TypeBuilder<Named>&) {}
  std::vector<const Collider*> seen;
  void OnTriggerEnter(Collider& other) override { seen.push_back(&other); }
  void OnTriggerStay(Collider& other) override { seen.push_back(&other); }
};

// What a manifold's objects are is remembered between steps; a collider that goes and another that
// takes its place as a body's whole shape (the same Bullet body, likely the same manifold) must be
// told apart at once.
TEST_F(ContactEventsTest, AColliderReplacedOnABodyInsideATriggerIsANewPair) {
  SceneObject* zone = Box("Zone", Vec3(0.0f), Vec3(4.0f), false);
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* named = zone->AddComponent<Named>();
  SceneObject* probe = Sphere("Probe", Vec3(0.0f), 0.25f);
  probe->GetComponent<RigidBody>()->isKinematic = true;
  Steps(3);
  ASSERT_FALSE(named->seen.empty());
  EXPECT_EQ(named->seen.back(), probe->GetComponent<SphereCollider>());
  named->seen.clear();
  auto* sphere = probe->GetComponent<SphereCollider>();
  sphere->SetEnabled(false);  // out of the world now, not at the end of the frame
  Component::Destroy(sphere);
  auto* box = probe->AddComponent<BoxCollider>();
  box->size = Vec3(0.5f);
  Steps(3);
  ASSERT_FALSE(named->seen.empty());
  for (const Collider* c : named->seen) EXPECT_EQ(c, box);
}

}  // namespace cw::test
