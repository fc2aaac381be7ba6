#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/mesh/Primitives.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/CaseNames.h"

namespace cw::test {

using RigidBodyTest = PhysicsFixture;

TEST_F(RigidBodyTest, BoxComesToRestOnMeshGround) {
  MeshGround();
  SceneObject* box = Box("Box", Vec3(0.0f, 2.0f, 0.0f));
  Steps(180);
  EXPECT_NEAR(box->transform.Position().y, 0.5f, 0.02f);
  EXPECT_NEAR(box->transform.Position().x, 0.0f, 1e-3f);
  EXPECT_LT(glm::length(box->GetComponent<RigidBody>()->Velocity()), 0.05f);
}


struct FreezeCase {
  int32_t code;
  bool heldX, heldY, heldZ;
  friend void PrintTo(const FreezeCase& c, std::ostream* os) { *os << "constraints " << c.code; }
};

class FreezeCodes : public PhysicsFixture, public ::testing::WithParamInterface<FreezeCase> {};

// Pushed and twisted every step, the frozen axes keep exactly the values they started with.
TEST_P(FreezeCodes, FrozenAxesHoldExactly) {
  MeshGround();
  SceneObject* box = Box("Box", Vec3(0.25f, 3.0f, -0.5f));
  box->transform.SetRotation(EulerToQuat(Vec3(0.0f, 30.0f, 0.0f)));
  auto* body = box->GetComponent<RigidBody>();
  body->constraints = GetParam().code;
  const Vec3 p0 = box->transform.Position();
  const Quat q0 = box->transform.Rotation();
  for (int i = 0; i < 60; ++i) {
    body->AddForce(Vec3(30.0f, 40.0f, -25.0f));
    body->AddTorque(Vec3(5.0f, -7.0f, 3.0f));
    Steps(1);
  }
  const Vec3 p = box->transform.Position();
  const FreezeCase& c = GetParam();
  if (c.heldX) EXPECT_EQ(p.x, p0.x); else EXPECT_GT(std::fabs(p.x - p0.x), 0.1f);
  if (c.heldY) EXPECT_EQ(p.y, p0.y); else EXPECT_GT(std::fabs(p.y - p0.y), 0.1f);
  if (c.heldZ) EXPECT_EQ(p.z, p0.z); else EXPECT_GT(std::fabs(p.z - p0.z), 0.1f);
  const Quat q = box->transform.Rotation();
  EXPECT_EQ(q.x, q0.x);
  EXPECT_EQ(q.y, q0.y);
  EXPECT_EQ(q.z, q0.z);
  EXPECT_EQ(q.w, q0.w);
  EXPECT_EQ(body->AngularVelocity(), Vec3(0.0f));
}

INSTANTIATE_TEST_SUITE_P(Codes, FreezeCodes,
                         ::testing::Values(FreezeCase{118, true, true, false}, FreezeCase{124, false, true, true}),
                         cw::test::CaseName());

TEST_F(RigidBodyTest, ExplosionPushesAwayWithLinearFallOff) {
  physics->SetGravity(Vec3(0.0f));
  SceneObject* nearBall = Sphere("Near", Vec3(1.0f, 0.0f, 0.0f), 0.2f);
  SceneObject* farBall = Sphere("Far", Vec3(0.0f, 0.0f, -3.0f), 0.2f);
  SceneObject* outside = Sphere("Outside", Vec3(0.0f, 5.0f, 0.0f), 0.2f);
  for (SceneObject* o : {nearBall, farBall, outside}) {
    o->GetComponent<RigidBody>()->AddExplosionForce(8.0f, Vec3(0.0f), 4.0f, 0.0f, ForceMode::Impulse);
  }
  const Vec3 vn = nearBall->GetComponent<RigidBody>()->Velocity();
  const Vec3 vf = farBall->GetComponent<RigidBody>()->Velocity();
  EXPECT_NEAR(vn.x, 8.0f * 0.75f, 1e-4f);  // 1 of 4 away: three quarters of the force
  EXPECT_NEAR(vn.y, 0.0f, 1e-5f);
  EXPECT_NEAR(vf.z, -8.0f * 0.25f, 1e-4f);
  EXPECT_EQ(outside->GetComponent<RigidBody>()->Velocity(), Vec3(0.0f));
  // The upwards modifier moves the centre down, so the push tilts up.
  SceneObject* lifted = Sphere("Lifted", Vec3(2.0f, 0.0f, 0.0f), 0.2f);
  lifted->GetComponent<RigidBody>()->AddExplosionForce(10.0f, Vec3(0.0f), 0.0f, 2.0f, ForceMode::Impulse);
  const Vec3 vl = lifted->GetComponent<RigidBody>()->Velocity();
  EXPECT_NEAR(vl.x, vl.y, 1e-4f);
  EXPECT_NEAR(glm::length(vl), 10.0f, 1e-3f);
  Steps(1);
  EXPECT_GT(nearBall->transform.Position().x, 1.0f);
}

TEST_F(RigidBodyTest, KinematicBodyPushesDynamicOnesAndIgnoresGravity) {
  MeshGround();
  SceneObject* pusher = Box("Pusher", Vec3(-3.0f, 0.5f, 0.0f));
  pusher->GetComponent<RigidBody>()->isKinematic = true;
  SceneObject* crate = Box("Crate", Vec3(0.0f, 0.5f, 0.0f));
  Steps(10);
  for (int i = 0; i < 60; ++i) {
    pusher->transform.SetPosition(pusher->transform.Position() + Vec3(0.1f, 0.0f, 0.0f));
    Steps(1);
  }
  EXPECT_NEAR(pusher->transform.Position().y, 0.5f, 1e-5f);
  EXPECT_GT(crate->transform.Position().x, 2.5f);
  EXPECT_NEAR(pusher->GetComponent<RigidBody>()->Velocity().x, 6.0f, 0.05f);
}

TEST_F(RigidBodyTest, ImpulseRightAfterLeavingKinematicIsKept) {
  physics->SetGravity(Vec3(0.0f));
  SceneObject* pelvis = Box("Pelvis", Vec3(0.0f), Vec3(0.5f));
  auto* body = pelvis->GetComponent<RigidBody>();
  body->isKinematic = true;
  Steps(2);
  body->isKinematic = false;
  body->AddForce(Vec3(0.0f, 0.0f, 3.0f), ForceMode::VelocityChange);
  EXPECT_NEAR(body->Velocity().z, 3.0f, 1e-5f);
  Steps(6);
  EXPECT_NEAR(pelvis->transform.Position().z, 3.0f * 6.0f / 60.0f, 1e-3f);
}

TEST_F(RigidBodyTest, TorqueModes) {
  physics->SetGravity(Vec3(0.0f));
  SceneObject* wheel = Box("Wheel", Vec3(0.0f), Vec3(2.0f, 1.0f, 1.0f));
  wheel->transform.SetRotation(EulerToQuat(Vec3(0.0f, 30.0f, 0.0f)));
  auto* body = wheel->GetComponent<RigidBody>();
  body->angularDrag = 0.0f;
  body->AddTorque(Vec3(0.0f, glm::radians(90.0f), 0.0f), ForceMode::VelocityChange);
  EXPECT_NEAR(body->AngularVelocity().y, 90.0f, 1e-2f);
  EXPECT_NEAR(body->AngularVelocity().x, 0.0f, 1e-3f);
  // The same spin as an impulse depends on the inertia about y: m (x^2 + z^2) / 12 = 5 / 12.
  SceneObject* other = Box("Other", Vec3(5.0f, 0.0f, 0.0f), Vec3(2.0f, 1.0f, 1.0f));
  auto* b2 = other->GetComponent<RigidBody>();
  b2->AddTorque(Vec3(0.0f, 5.0f / 12.0f, 0.0f), ForceMode::Impulse);
  EXPECT_NEAR(b2->AngularVelocity().y, glm::degrees(1.0f), 0.5f);
}

TEST_F(RigidBodyTest, BodiesFallAsleepAndWake) {
  MeshGround();
  SceneObject* box = Box("Box", Vec3(0.0f, 0.5f, 0.0f));
  auto* body = box->GetComponent<RigidBody>();
  Steps(240);
  EXPECT_TRUE(body->IsSleeping());
  body->AddForce(Vec3(0.0f, 200.0f, 0.0f), ForceMode::Force);
  EXPECT_FALSE(body->IsSleeping());
  Steps(1);
  EXPECT_GT(box->transform.Position().y, 0.5f);
  SceneObject* restless = Box("Restless", Vec3(3.0f, 0.5f, 0.0f));
  restless->GetComponent<RigidBody>()->canSleep = false;
  Steps(240);
  EXPECT_FALSE(restless->GetComponent<RigidBody>()->IsSleeping());
}

// A short rest before sleep puts a settled body to sleep soon after it lands, where any other body waits
// the physics' own 2 s; one resting on a body that stays awake sleeps no sooner than its support.
TEST_F(RigidBodyTest, AShortRestBeforeSleepSleepsSoonButNeverOnAnAwakeSupport) {
  MeshGround(30.0f);
  SceneObject* quick = Box("Quick", Vec3(0.0f, 0.5f, 0.0f));
  quick->GetComponent<RigidBody>()->restBeforeSleep = 0.3f;
  SceneObject* plain = Box("Plain", Vec3(3.0f, 0.5f, 0.0f));
  SceneObject* restless = Box("Restless", Vec3(-6.0f, 0.5f, 0.0f));
  restless->GetComponent<RigidBody>()->canSleep = false;
  SceneObject* onTop = Box("OnTop", Vec3(-6.0f, 1.5f, 0.0f));
  onTop->GetComponent<RigidBody>()->restBeforeSleep = 0.3f;
  Steps(15);  // a quarter of a second: not yet rested long enough
  EXPECT_FALSE(quick->GetComponent<RigidBody>()->IsSleeping());
  Steps(25);
  EXPECT_TRUE(quick->GetComponent<RigidBody>()->IsSleeping());
  EXPECT_FALSE(plain->GetComponent<RigidBody>()->IsSleeping());
  EXPECT_FALSE(onTop->GetComponent<RigidBody>()->IsSleeping());
  Steps(120);
  EXPECT_TRUE(plain->GetComponent<RigidBody>()->IsSleeping());
  EXPECT_FALSE(onTop->GetComponent<RigidBody>()->IsSleeping());
  // Asleep it still stops what falls on it, and the blow wakes it.
  SceneObject* dropped = Box("Dropped", Vec3(0.0f, 3.0f, 0.0f));
  Steps(60);
  EXPECT_NEAR(dropped->transform.Position().y, 1.5f, 0.05f);
  EXPECT_NEAR(quick->transform.Position().y, 0.5f, 0.02f);
}

// A body built asleep hangs where it was placed, costs the step nothing, and wakes like any sleeper:
// a kinematic body swept into it, or a moving piece striking it, sets it falling.
TEST_F(RigidBodyTest, StartAsleepRestsWherePlacedUntilStruck) {
  MeshGround();
  SceneObject* high = Box("High", Vec3(0.0f, 3.0f, 0.0f));
  high->GetComponent<RigidBody>()->startAsleep = true;
  SceneObject* struck = Box("Struck", Vec3(9.0f, 3.0f, 0.0f));
  struck->GetComponent<RigidBody>()->startAsleep = true;
  SceneObject* pusher = Box("Pusher", Vec3(-4.0f, 3.0f, 0.0f));
  pusher->GetComponent<RigidBody>()->isKinematic = true;
  Steps(30);
  EXPECT_TRUE(high->GetComponent<RigidBody>()->IsSleeping());
  EXPECT_EQ(high->transform.Position().y, 3.0f) << "asleep from the first step: it does not fall";
  EXPECT_EQ(world->Stats().awake, 0) << "sleepers and a kinematic body left where it is cost nothing";
  EXPECT_EQ(world->Stats().bodies, 3);

  // The kinematic pusher sweeps through the first sleeper: it wakes, is pushed along and falls.
  for (int i = 0; i < 60; ++i) {
    pusher->transform.SetPosition(Vec3(-4.0f + i * 0.1f, 3.0f, 0.0f));
    Steps(1);
  }
  EXPECT_FALSE(high->GetComponent<RigidBody>()->IsSleeping());
  EXPECT_GT(high->transform.Position().x, 1.0f);
  EXPECT_LT(high->transform.Position().y, 2.9f);
  EXPECT_TRUE(struck->GetComponent<RigidBody>()->IsSleeping()) << "nothing has reached the other one yet";

  // A piece thrown at the other sleeper wakes it.
  SceneObject* thrown = Sphere("Thrown", Vec3(9.0f, 3.0f, -3.0f), 0.3f);
  thrown->GetComponent<RigidBody>()->useGravity = false;
  thrown->GetComponent<RigidBody>()->SetVelocity(Vec3(0.0f, 0.0f, 8.0f));
  Steps(60);
  EXPECT_LT(struck->transform.Position().y, 2.5f) << "struck, it falls";

  // Only a first build starts asleep: a body made dynamic again later, or given a push at once, moves.
  SceneObject* pushed = Box("Pushed", Vec3(-8.0f, 3.0f, 0.0f));
  pushed->GetComponent<RigidBody>()->startAsleep = true;
  pushed->GetComponent<RigidBody>()->SetVelocity(Vec3(0.0f, 0.0f, 1.0f));
  Steps(10);
  EXPECT_GT(pushed->transform.Position().z, 0.1f);
}

// A static collider that goes wakes only the sleepers it held up, once whatever replaces it stands:
// a track cut in two keeps the wall on the remaining part asleep, and a box over the cut-out stretch
// falls.
TEST_F(RigidBodyTest, SleepersJudgeTheirSupportAfterTheStaticWorldChanges) {
  SceneObject* ground = MeshGround();
  SceneObject* kept = Box("Kept", Vec3(-5.0f, 0.505f, 0.0f));
  SceneObject* dropped = Box("Dropped", Vec3(5.0f, 0.505f, 0.0f));
  for (SceneObject* o : {kept, dropped}) o->GetComponent<RigidBody>()->startAsleep = true;
  Steps(2);
  // The floor goes; two steps later only its left half comes back (as a cut track would).
  SceneObject::Destroy(ground);
  Steps(2);
  SceneObject* left = MeshGround(20.0f);
  left->transform.SetPosition(Vec3(-10.0f, 0.0f, 0.0f));  // covers x from -20 to 0
  Steps(1);
  EXPECT_TRUE(dropped->GetComponent<RigidBody>()->IsSleeping()) << "judged only once the static world is quiet";
  Steps(60);
  EXPECT_TRUE(kept->GetComponent<RigidBody>()->IsSleeping()) << "still held up by what replaced its floor";
  EXPECT_EQ(kept->transform.Position().y, 0.505f);
  EXPECT_LT(dropped->transform.Position().y, 0.0f) << "nothing under it any more: it falls";
}

// A kinematic body left where it is drops out of the step, yet still stops what falls on it, is never
// reported asleep, and moves (pushing what it meets) as soon as code moves it again.
TEST_F(RigidBodyTest, KinematicBodyStandingStillCostsNothingAndStillCollides) {
  SceneObject* table = Box("Table", Vec3(0.0f, -0.5f, 0.0f), Vec3(4.0f, 1.0f, 4.0f));
  auto* tableBody = table->GetComponent<RigidBody>();
  tableBody->isKinematic = true;
  Steps(2);
  ASSERT_NE(tableBody->Handle(), nullptr);
  EXPECT_FALSE(tableBody->Handle()->isActive());
  EXPECT_FALSE(tableBody->IsSleeping());

  SceneObject* box = Box("Box", Vec3(0.0f, 2.0f, 0.0f));
  Steps(120);
  EXPECT_NEAR(box->transform.Position().y, 0.5f, 0.03f) << "the resting table still holds the box up";

  // Moved again, the table is back in the step and carries the box sideways with it.
  for (int i = 1; i <= 60; ++i) {
    table->transform.SetPosition(Vec3(0.0f, -0.5f + i * 0.02f, 0.0f));
    Steps(1);
    EXPECT_TRUE(tableBody->Handle()->isActive());
  }
  EXPECT_GT(box->transform.Position().y, 1.6f) << "lifted by the moving table";
  Steps(2);
  EXPECT_FALSE(tableBody->Handle()->isActive()) << "still again, it leaves the step";
  Steps(60);
  EXPECT_NEAR(box->transform.Position().y, 1.7f, 0.03f) << "and the box comes to rest on it";
}

// What a sleeping body rests on may be moved or removed by code; the body must notice and fall.
TEST_F(RigidBodyTest, SleepingBodyFallsWhenItsSupportGoes) {
  SceneObject* shelf = Box("Shelf", Vec3(0.0f, -0.5f, 0.0f), Vec3(4.0f, 1.0f, 4.0f), false);
  SceneObject* table = Box("Table", Vec3(10.0f, -0.5f, 0.0f), Vec3(4.0f, 1.0f, 4.0f), false);
  SceneObject* onShelf = Box("OnShelf", Vec3(0.0f, 0.5f, 0.0f));
  SceneObject* onTable = Box("OnTable", Vec3(10.0f, 0.5f, 0.0f));
  Steps(240);
  ASSERT_TRUE(onShelf->GetComponent<RigidBody>()->IsSleeping());
  ASSERT_TRUE(onTable->GetComponent<RigidBody>()->IsSleeping());
  shelf->transform.SetPosition(Vec3(0.0f, -50.0f, 0.0f));
  SceneObject::Destroy(table);
  Steps(30);
  EXPECT_LT(onShelf->transform.Position().y, 0.0f);
  EXPECT_LT(onTable->transform.Position().y, 0.0f);
}

TEST_F(RigidBodyTest, DragSlowsAsDocumented) {
  physics->SetGravity(Vec3(0.0f));
  SceneObject* ball = Sphere("Ball", Vec3(0.0f), 0.5f);
  auto* body = ball->GetComponent<RigidBody>();
  body->drag = 3.0f;
  body->SetVelocity(Vec3(10.0f, 0.0f, 0.0f));
  Steps(10);
  const float dt = Time::fixedDeltaTime();
  EXPECT_NEAR(body->Velocity().x, 10.0f * std::pow(1.0f / (1.0f + 3.0f * dt), 10.0f), 0.01f);
}

TEST_F(RigidBodyTest, ColliderFollowsScaleDownToZero) {
  SceneObject* box = Box("Box", Vec3(0.0f), Vec3(2.0f), false);
  Steps(1);
  EXPECT_TRUE(Physics::CheckSphere(Vec3(0.9f, 0.0f, 0.0f), 0.05f, LayerMask::All()));
  box->transform.SetLocalScale(Vec3(0.5f));
  EXPECT_FALSE(Physics::CheckSphere(Vec3(0.9f, 0.0f, 0.0f), 0.05f, LayerMask::All()));
  EXPECT_TRUE(Physics::CheckSphere(Vec3(0.4f, 0.0f, 0.0f), 0.05f, LayerMask::All()));
  for (float s = 0.5f; s >= 0.0f; s -= 0.125f) {
    box->transform.SetLocalScale(Vec3(s));
    Steps(1);
  }
  box->transform.SetLocalScale(Vec3(0.0f));
  Steps(2);
  EXPECT_FALSE(Physics::CheckSphere(Vec3(0.05f, 0.0f, 0.0f), 0.01f, LayerMask::All()));
  EXPECT_TRUE(Physics::CheckSphere(Vec3(0.0f), 0.01f, LayerMask::All()));
}

TEST_F(RigidBodyTest, LayerMatrixLetsRagdollFallThroughThePlayer) {
  SceneObject* player = Box("Player", Vec3(0.0f), Vec3(10.0f, 1.0f, 10.0f), false, PhysicsSettings::kLayerPlayer);
  SceneObject* bone = Box("Bone", Vec3(-2.0f, 2.0f, 0.0f), Vec3(0.5f), true, PhysicsSettings::kLayerRagdoll);
  SceneObject* crate = Box("Crate", Vec3(2.0f, 2.0f, 0.0f), Vec3(0.5f), true, 0);
  Steps(60);
  EXPECT_LT(bone->transform.Position().y, -2.0f);
  EXPECT_NEAR(crate->transform.Position().y, 0.75f, 0.02f);
  EXPECT_FALSE(physics->LayersCollide(9, 13));
  EXPECT_TRUE(physics->LayersCollide(11, 10));
  // Queries still see layers that do not collide.
  EXPECT_TRUE(Physics::CheckSphere(Vec3(0.0f), 0.1f, LayerMask::Of(PhysicsSettings::kLayerPlayer)));
  (void)player;
}

// Debris sets: two bodies meet unless both are in sets above 0 and the sets differ. Each case drops a
// box onto one resting on the ground: it lands on top, or passes through to the ground.
TEST_F(RigidBodyTest, DebrisOfDifferentSetsPassesThroughEachOther) {
  struct Case {
    int32_t dropped, resting;
    bool meet;
  };
  const Case cases[] = {{0, 0, true}, {0, 4, true}, {4, 0, true}, {4, 4, true}, {4, 5, false}, {5, 4, false}};
  MeshGround(40.0f);
  std::vector<SceneObject*> dropped;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float x = -15.0f + 6.0f * static_cast<float>(i);
    SceneObject* resting = Box("Resting", Vec3(x, 0.5f, 0.0f));
    resting->GetComponent<RigidBody>()->debrisSet = cases[i].resting;
    SceneObject* falling = Box("Dropped", Vec3(x, 3.0f, 0.0f));
    falling->GetComponent<RigidBody>()->debrisSet = cases[i].dropped;
    dropped.push_back(falling);
  }
  Steps(120);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float y = dropped[i]->transform.Position().y;
    if (cases[i].meet) {
      EXPECT_NEAR(y, 1.5f, 0.05f) << "sets " << cases[i].dropped << " onto " << cases[i].resting;
    } else {
      EXPECT_LT(y, 0.6f) << "sets " << cases[i].dropped << " onto " << cases[i].resting;
    }
  }
}

TEST_F(RigidBodyTest, ChildCollidersFormOneBodyUntilMovedAway) {
  MeshGround();
  SceneObject* body = SceneObject::Create("Body");
  body->transform.SetPosition(Vec3(0.0f, 3.0f, 0.0f));
  body->AddComponent<RigidBody>();
  SceneObject* left = Box("Left", Vec3(-1.0f, 3.0f, 0.0f), Vec3(1.0f), false);
  SceneObject* right = Box("Right", Vec3(1.0f, 3.0f, 0.0f), Vec3(1.0f), false);
  left->transform.SetParent(body);
  right->transform.SetParent(body);
  Steps(120);
  EXPECT_NEAR(left->transform.Position().y, 0.5f, 0.03f);
  EXPECT_NEAR(right->transform.Position().y, 0.5f, 0.03f);
  EXPECT_EQ(left->GetComponent<BoxCollider>()->AttachedBody(), body->GetComponent<RigidBody>());
  // Taken off the body, a collider is static where it is; the body falls on with the other one.
  left->transform.SetParent(nullptr);
  Steps(1);
  EXPECT_EQ(left->GetComponent<BoxCollider>()->AttachedBody(), nullptr);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(-1.0f, 5.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), hit, 10.0f, LayerMask::All()));
  EXPECT_EQ(hit.object, left);
  // Deactivated, the body and its remaining collider leave the world.
  body->SetActive(false);
  EXPECT_FALSE(Physics::Raycast(Vec3(1.0f, 5.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), hit, 4.6f, LayerMask::All()));
  body->SetActive(true);
  EXPECT_TRUE(Physics::Raycast(Vec3(1.0f, 5.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), hit, 4.6f, LayerMask::All()));
  EXPECT_EQ(hit.rigidbody, body->GetComponent<RigidBody>());
}

struct SpeedCase {
  CollisionDetection mode;
  bool stopsAtWall;
  friend void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << EnumNames<CollisionDetection>::names[static_cast<size_t>(c.mode)];
  }
};

class DetectionModes : public PhysicsFixture, public ::testing::WithParamInterface<SpeedCase> {};

// A small ball at 300 units/s moves 5 per step: discrete detection misses a wall 0.2 thick.
TEST_P(DetectionModes, FastBallAndThinWall) {
  physics->SetGravity(Vec3(0.0f));
  Box("Wall", Vec3(10.0f, 0.0f, 0.0f), Vec3(0.2f, 4.0f, 4.0f), false);
  SceneObject* ball = Sphere("Ball", Vec3(0.0f), 0.1f);
  auto* body = ball->GetComponent<RigidBody>();
  body->collisionDetection = GetParam().mode;
  body->SetVelocity(Vec3(300.0f, 0.0f, 0.0f));
  Steps(6);
  if (GetParam().stopsAtWall) {
    EXPECT_LT(ball->transform.Position().x, 10.0f);
  } else {
    EXPECT_GT(ball->transform.Position().x, 10.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, DetectionModes,
                         ::testing::Values(SpeedCase{CollisionDetection::Discrete, false},
                                           SpeedCase{CollisionDetection::Continuous, true},
                                           SpeedCase{CollisionDetection::ContinuousSpeculative, true}),
                         cw::test::CaseName());

TEST_F(RigidBodyTest, MeshColliderIsConcaveWhenKinematicAndAHullWhenDynamic) {
  // A bowl-like open box (no top): a ball dropped in a kinematic one rests on its floor inside.
  auto bowl = std::make_shared<Mesh>(*Primitives::Box(Vec3(4.0f, 2.0f, 4.0f)));
  SceneObject* o = SceneObject::Create("Bowl");
  o->AddComponent<MeshHolder>()->sharedMesh = bowl;
  auto* body = o->AddComponent<RigidBody>();
  body->isKinematic = true;
  o->AddComponent<MeshCollider>();
  SceneObject* ball = Sphere("Ball", Vec3(0.0f, 0.0f, 0.0f), 0.25f);
  Steps(60);
  // Inside the closed concave surface the ball lands on the inner floor at y = -1.
  EXPECT_NEAR(ball->transform.Position().y, -0.75f, 0.05f);
  // Dynamic, the mesh is its convex hull: a ball from above now lands on top.
  SceneObject::Destroy(ball);
  body->isKinematic = false;
  body->useGravity = false;
  body->constraints = FreezeFlags::kAll;
  SceneObject* top = Sphere("Top", Vec3(0.0f, 2.0f, 0.0f), 0.25f);
  Steps(60);
  EXPECT_NEAR(top->transform.Position().y, 1.25f, 0.05f);
}

// A coarse hull keeps a ball mesh's outermost corners along the 26 directions and cuts between them.
TEST_F(RigidBodyTest, ACoarseHullKeepsTheOuterCornersAndCutsBetweenThem) {
  SceneObject* o = SceneObject::Create("Ball");
  o->AddComponent<MeshHolder>()->sharedMesh = Primitives::Sphere(1.0f, 24, 16);
  auto* body = o->AddComponent<RigidBody>();
  body->useGravity = false;
  body->constraints = FreezeFlags::kAll;
  auto* collider = o->AddComponent<MeshCollider>();
  const auto reach = [](Vec3 direction) {
    // How far out from the middle a ray from outside meets the shape.
    const Vec3 d = glm::normalize(direction);
    RaycastHit hit;
    if (!Physics::Raycast(d * 5.0f, -d, hit, 10.0f, LayerMask::All())) return 0.0f;
    return 5.0f - hit.distance;
  };
  const Vec3 between(std::cos(glm::radians(22.5f)), std::sin(glm::radians(22.5f)), 0.35f);
  Steps(1);
  const float fullBetween = reach(between);
  EXPECT_NEAR(reach(Vec3(0, 1, 0)), 1.0f, 0.02f);
  EXPECT_GT(fullBetween, 0.95f);

  collider->coarseHull = true;  // picked up at the next sync, like any change of shape
  Steps(1);
  EXPECT_NEAR(reach(Vec3(0, 1, 0)), 1.0f, 0.02f);
  EXPECT_NEAR(reach(Vec3(1, 0, 0)), 1.0f, 0.02f);
  EXPECT_NEAR(reach(Vec3(1, 1, 0)), 1.0f, 0.02f);
  EXPECT_LT(reach(between), fullBetween - 0.03f);
}

// A hull body made smaller (a fracture piece shrinking away) collides at its new size from the next
// step on and, no longer resting where it stood, falls onto the ground; made bigger again it collides
// at that size too.
TEST_F(RigidBodyTest, AHullBodyScaledDownCollidesAtItsNewSizeAndFallsToTheGround) {
  MeshGround();
  SceneObject* piece = SceneObject::Create("Piece");
  piece->transform.SetPosition(Vec3(0.0f, 1.0f, 0.0f));
  piece->AddComponent<MeshHolder>()->sharedMesh = Primitives::Sphere(1.0f, 24, 16);
  auto* collider = piece->AddComponent<MeshCollider>();
  collider->convex = true;
  collider->coarseHull = true;
  auto* body = piece->AddComponent<RigidBody>();
  body->constraints = FreezeFlags::kRotation;  // it rolls nowhere: only its height tells
  const auto reach = [&]() {
    // How far out from the middle a ray from the side meets the piece, at the piece's own height.
    const Vec3 at = piece->transform.Position();
    RaycastHit hit;
    if (!Physics::Raycast(at + Vec3(5.0f, 0.0f, 0.0f), Vec3(-1.0f, 0.0f, 0.0f), hit, 10.0f, LayerMask::All())) return 0.0f;
    return 5.0f - hit.distance;
  };
  Steps(300);
  ASSERT_TRUE(body->IsSleeping());
  EXPECT_NEAR(piece->transform.Position().y, 1.0f, 0.03f);
  EXPECT_NEAR(reach(), 1.0f, 0.03f);

  piece->transform.SetLocalScale(Vec3(0.5f));
  Steps(1);
  EXPECT_NEAR(reach(), 0.5f, 0.03f);
  Steps(90);
  EXPECT_NEAR(piece->transform.Position().y, 0.5f, 0.03f);  // on the ground, not hanging where it slept

  piece->transform.SetLocalScale(Vec3(0.25f, 0.5f, 0.5f));  // smaller along one axis only
  Steps(1);
  EXPECT_NEAR(reach(), 0.25f, 0.03f);

  piece->transform.SetLocalScale(Vec3(1.0f));
  Steps(1);
  EXPECT_NEAR(reach(), 1.0f, 0.03f);
  Steps(90);
  EXPECT_NEAR(piece->transform.Position().y, 1.0f, 0.03f);
}

TEST_F(RigidBodyTest, MaterialsTakeTheSmallerFrictionAndTheLargerBounce) {
  Box("Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(40.0f, 1.0f, 40.0f), false);
  auto ice = std::make_shared<PhysicsMaterial>();
  ice->friction = 0.0f;
  auto rubber = std::make_shared<PhysicsMaterial>();
  rubber->bounciness = 0.9f;
  SceneObject* skater = Box("Skater", Vec3(-5.0f, 0.5f, 0.0f));
  skater->GetComponent<BoxCollider>()->material = ice;
  SceneObject* brick = Box("Brick", Vec3(5.0f, 0.5f, 0.0f));
  SceneObject* ball = Sphere("Ball", Vec3(0.0f, 3.0f, 8.0f), 0.5f);
  ball->GetComponent<SphereCollider>()->material = rubber;
  Steps(1);
  skater->GetComponent<RigidBody>()->SetVelocity(Vec3(5.0f, 0.0f, 0.0f));
  brick->GetComponent<RigidBody>()->SetVelocity(Vec3(5.0f, 0.0f, 0.0f));
  float highestAfterBounce = 0.0f;
  bool landed = false;
  for (int i = 0; i < 90; ++i) {
    Steps(1);
    const float y = ball->transform.Position().y;
    if (y < 0.6f) landed = true;
    if (landed) highestAfterBounce = std::max(highestAfterBounce, y);
  }
  EXPECT_NEAR(skater->GetComponent<RigidBody>()->Velocity().x, 5.0f, 0.05f);
  EXPECT_LT(brick->GetComponent<RigidBody>()->Velocity().x, 0.1f);
  EXPECT_GT(highestAfterBounce, 2.0f);
}

TEST_F(RigidBodyTest, LayerChangedAtRunTimeTakesEffectNextStep) {
  Box("Player", Vec3(0.0f, -0.5f, 0.0f), Vec3(10.0f, 1.0f, 10.0f), false, PhysicsSettings::kLayerPlayer);
  SceneObject* bone = Box("Bone", Vec3(0.0f, 0.5f, 0.0f), Vec3(1.0f), true, 0);
  Steps(30);
  EXPECT_NEAR(bone->transform.Position().y, 0.5f, 0.02f);
  bone->layer = PhysicsSettings::kLayerRagdoll;
  Steps(30);
  EXPECT_LT(bone->transform.Position().y, -0.5f);  // through the player layer, falling freely
}

TEST_F(RigidBodyTest, CollidersMoveBetweenBodiesAndParts) {
  physics->SetGravity(Vec3(0.0f));
  SceneObject* a = SceneObject::Create("A");
  a->AddComponent<RigidBody>();
  SceneObject* b = SceneObject::Create("B");
  b->transform.SetPosition(Vec3(10.0f, 0.0f, 0.0f));
  b->AddComponent<RigidBody>();
  SceneObject* part = Box("Part", Vec3(1.0f, 0.0f, 0.0f), Vec3(1.0f), false);
  SceneObject* other = Box("Other", Vec3(-1.0f, 0.0f, 0.0f), Vec3(1.0f), false);
  part->transform.SetParent(a);
  other->transform.SetParent(a);
  Steps(1);
  auto* pc = part->GetComponent<BoxCollider>();
  EXPECT_EQ(pc->AttachedBody(), a->GetComponent<RigidBody>());
  part->transform.SetParent(b);
  Steps(1);
  EXPECT_EQ(pc->AttachedBody(), b->GetComponent<RigidBody>());
  // Disabled, a part leaves its body's shape; the ray then finds the other part only.
  other->GetComponent<BoxCollider>()->SetEnabled(false);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Vec3(-1.0f, 5.0f, 0.0f), -kUp, hit, 10.0f, LayerMask::All()));
  other->GetComponent<BoxCollider>()->SetEnabled(true);
  ASSERT_TRUE(Physics::Raycast(Vec3(-1.0f, 5.0f, 0.0f), -kUp, hit, 10.0f, LayerMask::All()));
  EXPECT_EQ(hit.collider, other->GetComponent<BoxCollider>());
  EXPECT_EQ(hit.rigidbody, a->GetComponent<RigidBody>());
  // Without its body, a part becomes static where it is.
  a->GetComponent<RigidBody>()->SetEnabled(false);
  ASSERT_TRUE(Physics::Raycast(Vec3(-1.0f, 5.0f, 0.0f), -kUp, hit, 10.0f, LayerMask::All()));
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_TRUE(Physics::CheckSphere(Vec3(1.0f, 0.0f, 0.0f), 0.2f, LayerMask::All()));  // Part kept its place on B
  SceneObject::Destroy(b);
  Steps(1);
  EXPECT_FALSE(Physics::CheckSphere(Vec3(1.0f, 0.0f, 0.0f), 0.2f, LayerMask::All()));
}

TEST_F(RigidBodyTest, SettingsFromContentAndTheirErrors) {
  ScratchDir root;
  std::filesystem::create_directories(root.path / "Settings");
  auto write = [&](const char* text) { std::ofstream(root.path / "Settings" / "Physics.json") << text; };
  content.Use(root.path.string());
  write(R"({"kind": "physics_settings", "gravity": [0, -5, 0], "ignore": [[3, 4], [1, 40], "x"]})");
  physics->LoadSettings("Settings/Physics");
  EXPECT_EQ(physics->Gravity(), Vec3(0.0f, -5.0f, 0.0f));
  EXPECT_FALSE(physics->LayersCollide(3, 4));
  EXPECT_TRUE(physics->LayersCollide(9, 13));  // the file's list replaces the defaults
  ASSERT_EQ(ContentErrors::Count(), 2u);
  EXPECT_EQ(ContentErrors::All()[0].field, "ignore[1]");
  EXPECT_EQ(ContentErrors::All()[1].field, "ignore[2]");
  ContentErrors::Clear();
  Assets::Clear();
  write(R"({"kind": "physics_settings", "gravity": [0, "down", 0]})");
  physics->LoadSettings("Settings/Physics");
  ASSERT_EQ(ContentErrors::Count(), 1u);
  EXPECT_EQ(ContentErrors::All()[0].field, "gravity");
  EXPECT_EQ(physics->Gravity(), Vec3(0.0f, -9.81f, 0.0f));
}

TEST_F(RigidBodyTest, ShippedSettingsMatchTheDefaults) {
  physics->LoadSettings("Settings/Physics");
  EXPECT_EQ(ContentErrors::Count(), 0u);
  const PhysicsSettings defaults;
  ASSERT_EQ(defaults.ignore.size(), 2u);
  for (const auto& [a, b] : defaults.ignore) {
    EXPECT_FALSE(physics->LayersCollide(a, b)) << a << " and " << b;
    EXPECT_FALSE(physics->LayersCollide(b, a)) << b << " and " << a;
  }
  EXPECT_FALSE(physics->LayersCollide(PhysicsSettings::kLayerPlayer, PhysicsSettings::kLayerRagdoll));
  EXPECT_FALSE(physics->LayersCollide(PhysicsSettings::kLayerPlayer, PhysicsSettings::kLayerHand));
  EXPECT_TRUE(physics->LayersCollide(PhysicsSettings::kLayerHand, PhysicsSettings::kLayerScoring));
  EXPECT_TRUE(physics->LayersCollide(PhysicsSettings::kLayerRagdoll, PhysicsSettings::kLayerGround));
  EXPECT_TRUE(physics->LayersCollide(PhysicsSettings::kLayerPlayer, PhysicsSettings::kLayerGround));
}

// Put to sleep by code, a body stays where it is, even in mid-air, until something wakes it; also
// when sent to sleep on the frame it was made or the one after (when its shape was first built).
TEST_F(RigidBodyTest, SleepHoldsUntilWoken) {
  for (int stepsFirst : {0, 1, 5}) {
    SCOPED_TRACE(stepsFirst);
    SceneObject* box = Box("Box", Vec3(3.0f * static_cast<float>(stepsFirst), 3.0f, 0.0f));
    auto* body = box->GetComponent<RigidBody>();
    Steps(stepsFirst);
    body->SetVelocity(Vec3(2.0f, 0.0f, 0.0f));
    body->Sleep();
    ASSERT_TRUE(body->IsSleeping());
    const Vec3 p0 = box->transform.Position();
    Steps(120);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_EQ(box->transform.Position(), p0);
    EXPECT_EQ(body->Velocity(), Vec3(0.0f));
  }
}

struct WakeCase {
  const char* name;
  void (*wake)(SceneObject* box, PhysicsFixture& f);
  friend void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }
};

class SleepWakers : public PhysicsFixture, public ::testing::WithParamInterface<WakeCase> {
 public:
  using PhysicsFixture::Box;
  using PhysicsFixture::Steps;
};

// Each of these ends a sleep begun by code: the body falls again.
TEST_P(SleepWakers, WakeTheSleeper) {
  SceneObject* box = Box("Box", Vec3(0.0f, 3.0f, 0.0f));
  auto* body = box->GetComponent<RigidBody>();
  Steps(1);
  body->Sleep();
  Steps(3);
  ASSERT_TRUE(body->IsSleeping());
  GetParam().wake(box, *this);
  Steps(60);
  EXPECT_FALSE(body->IsSleeping());
  EXPECT_LT(box->transform.Position().y, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(
    RigidBody, SleepWakers,
    ::testing::Values(
        WakeCase{"WakeUp", [](SceneObject* b, PhysicsFixture&) { b->GetComponent<RigidBody>()->WakeUp(); }},
        WakeCase{"Force",
                 [](SceneObject* b, PhysicsFixture&) { b->GetComponent<RigidBody>()->AddForce(Vec3(1.0f, 0.0f, 0.0f)); }},
        WakeCase{"Velocity",
                 [](SceneObject* b, PhysicsFixture&) { b->GetComponent<RigidBody>()->SetVelocity(Vec3(0.0f, -1.0f, 0.0f)); }},
        WakeCase{"MovedByCode", [](SceneObject* b, PhysicsFixture&) { b->transform.SetPosition(Vec3(0.0f, 2.9f, 0.0f)); }},
        WakeCase{"HitByAnotherBody",
                 [](SceneObject*, PhysicsFixture& f) {
                   static_cast<SleepWakers&>(f).Box("Dropped", Vec3(0.2f, 5.0f, 0.0f))
                       ->GetComponent<RigidBody>()->SetVelocity(Vec3(0.0f, -10.0f, 0.0f));
                 }}),
    [](const ::testing::TestParamInfo<WakeCase>& info) { return std::string(info.param.name); });

}  // namespace cw::test

namespace cw::test {

// Drawn between steps: a body gliding at constant speed, at 120 frames a second, is drawn exactly
// where the blend of its last two step positions says, which lies between them; the logic reads the
// step's own pose. A body moved by script shows where it was put at once and blends on from there.
TEST_F(RigidBodyTest, DrawnPoseBlendsTheLastTwoStepsWithoutSmearingTeleports) {
  Time::State().keepStepPoses = true;
  SceneObject* o = Box("Glider", Vec3(0.0f, 5.0f, 0.0f));
  auto* body = o->GetComponent<RigidBody>();
  body->useGravity = false;
  body->drag = 0.0f;
  body->angularDrag = 0.0f;
  body->canSleep = false;
  Steps(1);
  body->SetVelocity(Vec3(6.0f, 0.0f, 0.0f));
  const float dt = Time::fixedDeltaTime();
  Vec3 before = o->transform.Position(), after = before;
  int checked = 0;
  for (int i = 0; i < 40; ++i) {
    const bool teleport = i == 20;
    if (teleport) {
      // A script moves it between steps: from here on the blend starts at the new place.
      o->transform.SetPosition(Vec3(-30.0f, 5.0f, 0.0f));
      before = after = o->transform.Position();
    }
    world->Frame(dt / 2.0f);
    if (world->PhysicsStepsLastFrame() > 0) {
      before = after;
      after = o->transform.Position();
    }
    if (i < 2) continue;  // until two steps of glide are known
    const float f = Time::stepFraction();
    const Vec3 drawn = o->transform.DrawnPosition();
    EXPECT_NEAR(drawn.x, before.x + (after.x - before.x) * f, 1e-4f) << "frame " << i;
    if (!teleport) {
      EXPECT_NEAR(after.x - before.x, 6.0f * dt, 1e-4f) << "frame " << i;
    }
    EXPECT_GE(drawn.x, std::min(before.x, after.x) - 1e-4f);
    EXPECT_LE(drawn.x, std::max(before.x, after.x) + 1e-4f);
    EXPECT_NEAR(drawn.y, 5.0f, 1e-4f);
    ++checked;
  }
  EXPECT_EQ(checked, 38);
  // After the move by script the body glides on from where it was put, and is drawn there.
  EXPECT_LT(o->transform.Position().x, -30.0f + 6.0f * 11.0f * dt);
  EXPECT_GT(o->transform.DrawnPosition().x, -30.0f);
}

}  // namespace cw::test
