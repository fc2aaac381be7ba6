// The runner's sensor and what it leads to: obstacle deaths, the finish-line ride on the hand, the
// end of the checkpoint boost, and the flag swing.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/path/PathHolder.h"
#include "end/EndPlatform.h"
#include "runner/FlagCheckpoint.h"
#include "runner/PlayerSensor.h"
#include "tests/game/ContactsFixture.h"
#include "tests/support/CaseNames.h"

namespace contactstest {
namespace {

// Most tests call OnTriggerEnter by hand with a chosen collider, so what touched the runner is
// exact and does not depend on a physics contact. The usual order is to wire up optional parts,
// call Begin, fire the sensor, then let time run for whatever eases or fades. The flag test at the
// end uses only the inherited world and leaves the sensor alone.
class Sensor : public ContactsTest {
 protected:
  // The base set-up comes first because the sensor is hung below its runnerObject. No runner is
  // assigned to the sensor, which has to find him through its parents.
  void SetUp() override {
    ContactsTest::SetUp();
    cw::SceneObject* s = cw::SceneObject::Create("Sensor", runnerObject);
    s->layer = 9;
    auto* volume = s->AddComponent<cw::BoxCollider>();
    volume->isTrigger = true;
    sensor = s->AddComponent<PlayerSensor>();
  }

  PlayerSensor* sensor = nullptr;
};

TEST_F(Sensor, FindsItsRunnerAmongItsParents) {
  Begin();
  EXPECT_EQ(sensor->Player(), runner);
}

// Resting contact is enough: the piece is given no velocity here. Death must also stop the game
// and lock the hand, not just mark the runner.
TEST_F(Sensor, AnObstacleAtRestKillsTheRunner) {
  Begin();
  cw::SceneObject* piece = Piece("Cube");
  sensor->OnTriggerEnter(*piece->GetComponent<cw::BoxCollider>());
  EXPECT_TRUE(runner->isDead);
  EXPECT_FALSE(gm->gameStarted);
  EXPECT_TRUE(ic->locked);
}

class SensorImpulse : public Sensor, public ::testing::WithParamInterface<float> {};

// The parameter is the obstacle's velocity along z. At -3 the impulse is -60, which turns a 10 kg
// pelvis at rest to -6; at -8 it is -160, giving -16. At 0 the runner still dies, but the pelvis
// must stay still.
TEST_P(SensorImpulse, TheRagdollTakesTwentyTimesTheObstaclesVelocity) {
  cw::SceneObject* pelvis = cw::SceneObject::Create("Pelvis", runnerObject);
  pelvis->transform.SetLocalPosition({0.0f, 1.0f, 0.0f});
  pelvis->AddComponent<cw::BoxCollider>();
  auto* body = pelvis->AddComponent<cw::RigidBody>();
  body->mass = 10.0f;
  // Gravity would add a downward velocity of its own in the frame before the reading, which the
  // case at rest, expecting a length of zero, would pick up.
  body->useGravity = false;
  // The pelvis is wired before Begin because the runner's start-up is what makes it kinematic, as
  // asserted below.
  runner->skeletonRoot = pelvis;
  runner->skeletonPelvis = body;
  Begin();
  ASSERT_TRUE(body->isKinematic);

  cw::SceneObject* piece = Piece("Cube", kScoring, "Obstacle", {0.0f, 3.0f, 6.0f});
  piece->GetComponent<cw::RigidBody>()->useGravity = false;
  world->Frame(kDt);
  piece->GetComponent<cw::RigidBody>()->SetVelocity({0.0f, 0.0f, GetParam()});
  world->Frame(kDt);
  // The velocity is read back after the frame instead of reusing the parameter, so the expectation
  // rests on what the body really has when the sensor fires.
  const cw::Vec3 v = piece->GetComponent<cw::RigidBody>()->Velocity();
  sensor->OnTriggerEnter(*piece->GetComponent<cw::BoxCollider>());
  EXPECT_TRUE(runner->isDead);
  world->Frame(kDt);
  // An impulse of 20 x v on 10 kg: a velocity change of 2 x v; a piece at rest gives none at all.
  EXPECT_NEAR(body->Velocity().z, 2.0f * v.z, 0.05f);
  // The z check alone would miss a sideways or upward push; comparing lengths as well rules out
  // any fixed extra kick.
  EXPECT_NEAR(glm::length(body->Velocity()), 2.0f * glm::length(v), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SensorImpulse, ::testing::Values(0.0f, -3.0f, -8.0f),
                         cw::test::CaseName());

// The touched object carries the tag but no body of its own; the body sits on its parent. The
// sensor must therefore accept a body further up, while an obstacle with none at all is ignored,
// as the cases below show.
TEST_F(Sensor, AnObstacleColliderBelowItsBodyCountsToo) {
  Begin();
  cw::SceneObject* body = Piece("Wall");
  cw::SceneObject* part = cw::SceneObject::Create("Part", body);
  part->tag = "Obstacle";
  sensor->OnTriggerEnter(*part->AddComponent<cw::BoxCollider>());
  EXPECT_TRUE(runner->isDead);
}

// A deadly touch needs the Obstacle tag, a running game and a body. The two Obstacle rows each
// take away one of the last two, and the remaining rows change the tag.
struct IgnoredCase {
  const char* tag;
  bool gameStarted;
  bool withBody;
  // GoogleTest finds this friend through the argument's type and uses it to print the case in
  // readable form.
  friend void PrintTo(const IgnoredCase& c, std::ostream* os) {
    *os << c.tag << (c.gameStarted ? " running" : " not running") << (c.withBody ? " with body" : " without body");
  }
};

class SensorIgnores : public Sensor, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(SensorIgnores, LeavesTheRunnerAlive) {
  Begin();
  const IgnoredCase& c = GetParam();
  // Set after Begin, so the case's own value is in force when the sensor fires.
  gm->gameStarted = c.gameStarted;
  cw::SceneObject* o = cw::SceneObject::Create("Thing");
  o->tag = c.tag;
  auto* collider = o->AddComponent<cw::BoxCollider>();
  if (c.withBody) o->AddComponent<cw::RigidBody>();
  const float speed = runner->speed;
  sensor->OnTriggerEnter(*collider);
  // Three outcomes are ruled out: death, the finish line and a change of speed.
  EXPECT_FALSE(runner->isDead);
  EXPECT_FALSE(ic->hitCheckers);
  EXPECT_FLOAT_EQ(runner->speed, speed);
}

INSTANTIATE_TEST_SUITE_P(Cases, SensorIgnores,
                         ::testing::Values(IgnoredCase{"Obstacle", false, true},    // before the start, after death
                                           IgnoredCase{"Obstacle", true, false},    // a body-less obstacle
                                           IgnoredCase{"Checkers", true, false},    // a finish line off any platform
                                           IgnoredCase{"Untagged", true, true}, IgnoredCase{"Ground", true, true},
                                           IgnoredCase{"Vase", true, true}),
                         cw::test::CaseName());

TEST_F(Sensor, ACheckpointEndsTheBoost) {
  Begin();
  runner->CheckPointStart();
  RunFor(0.5f);
  EXPECT_GT(runner->speed, runner->speedOG);
  cw::BoxCollider* gate = Trigger("Checkpoint", 2.0f);
  sensor->OnTriggerEnter(*gate);
  // The ease back to the base speed takes two seconds, so 2.1 leaves a small margin for it to end.
  RunFor(2.1f);
  EXPECT_FLOAT_EQ(runner->speed, runner->speedOG);
}

// A checkpoint the hand missed still ends as every checkpoint does: the runner's character fades to
// "Walk" over two seconds, and he keeps his base speed.
TEST_F(Sensor, ACheckpointNeverTouchedKeepsTheBaseSpeed) {
  auto* anim = cw::SceneObject::Create("Character", runnerObject)->AddComponent<cw::Animator>();
  anim->controller = cw::Assets::Load<cw::AnimatorController>("Anim/Runner/Character");
  ASSERT_TRUE(anim->controller);
  runner->characterAnim = anim;
  Begin();
  // Half a second outlasts the 0.2 s fade into the first walk, so a transition seen later can only
  // come from the checkpoint.
  RunFor(0.5f);
  ASSERT_FALSE(anim->IsInTransition());
  sensor->OnTriggerEnter(*Trigger("Checkpoint", 2.0f));
  world->Frame(kDt);
  EXPECT_TRUE(anim->IsInTransition()) << "no cross-fade: the checkpoint was not finished";
  EXPECT_EQ(anim->CurrentStateName(), "Walk");
  // One frame plus 1.5 s is still inside the two-second fade; the further 0.6 s brings the total
  // past 2.1 s, when it must be over.
  RunFor(1.5f);
  EXPECT_TRUE(anim->IsInTransition()) << "the walk fades in over two seconds";
  RunFor(0.6f);
  EXPECT_FALSE(anim->IsInTransition());
  EXPECT_FLOAT_EQ(runner->speed, 10.0f);
}

TEST_F(Sensor, TheFinishLineSwitchesToTheVaseTrackAndSeatsTheCharacterOnTheHand) {
  cw::SceneObject* character = cw::SceneObject::Create("Character", runnerObject);
  cw::SceneObject* bone = cw::SceneObject::Create("Bone", character);
  auto* boneCollider = bone->AddComponent<cw::BoxCollider>();
  runner->characterAnim = character->AddComponent<cw::Animator>();
  cw::SceneObject* streaks = cw::SceneObject::Create("Streaks", runnerObject);
  streaks->SetActive(false);
  runner->speedStreaks = streaks;

  cw::SceneObject* platform = cw::SceneObject::Create("EndPlatform");
  auto* end = platform->AddComponent<EndPlatform>();
  cw::SceneObject* track = cw::SceneObject::Create("TrackVases", platform);
  auto* path = track->AddComponent<cw::PathHolder>();
  end->trackVases = path;
  // The line is a child of the platform because that is how the sensor gets from the collider to
  // EndPlatform and its vase track. A line without a platform is among the ignored cases above.
  cw::BoxCollider* line = Trigger("Checkers", 0.0f, platform);
  Begin();
  platform->SetActive(false);  // its own start-up (track, blocks, vases) is not under test here

  sensor->OnTriggerEnter(*line);
  // The new path, the new parent and the disabled bone collider are expected as soon as the call
  // returns, before a frame has run.
  EXPECT_EQ(runner->myPath.Get(), path);
  EXPECT_EQ(character->Parent(), rotate);
  EXPECT_FALSE(boneCollider->IsEnabled());

  // The seat on the hand and the streaks are checked only after 1.1 s, which leaves time for the
  // character to move into place.
  RunFor(1.1f);
  EXPECT_NEAR(character->transform.LocalPosition().x, -0.06f, 1e-4f);
  EXPECT_NEAR(character->transform.LocalPosition().y, 0.03f, 1e-4f);
  EXPECT_NEAR(character->transform.LocalEuler().y, 90.0f, 1e-2f);
  EXPECT_TRUE(streaks->ActiveSelf());
}

TEST_F(Sensor, TheFlagSwingsAQuarterTurnOnce) {
  cw::SceneObject* gate = cw::SceneObject::Create("Gate");
  auto* flag = gate->AddComponent<FlagCheckpoint>();
  cw::SceneObject* arm = cw::SceneObject::Create("Arm", gate);
  flag->flag = arm;
  cw::SceneObject* c1 = cw::SceneObject::Create("C1");
  cw::SceneObject* c2 = cw::SceneObject::Create("C2");
  c1->SetActive(false);
  c2->SetActive(false);
  flag->confetti1 = c1;
  flag->confetti2 = c2;

  flag->ActivateCheckpoint();
  // The second call must change nothing. A quarter turn of -90 degrees reads as 270, while a
  // second one added to it would end at 180.
  flag->ActivateCheckpoint();
  RunFor(0.5f);
  EXPECT_NEAR(arm->transform.LocalEuler().y, 270.0f, 1e-2f);
  EXPECT_TRUE(c1->ActiveSelf());
  EXPECT_TRUE(c2->ActiveSelf());
}

}  // namespace
}  // namespace contactstest
