// The hand's contact rules: once-only scoring on the scoring layer, grabbing and letting go, the club,
// buttons blocked by a held object, checkpoints, lift volumes and the finish line.
#include <gtest/gtest.h>

#include <vector>

#include "end/EndPlatform.h"
#include "end/MultiplierBlock.h"
#include "obstacles/GapButtonsScript.h"
#include "obstacles/HandStrike.h"
#include "runner/FlagCheckpoint.h"
#include "tests/game/ContactsFixture.h"
#include "tests/support/CaseNames.h"

namespace contactstest {

// An obstacle that notes each blow and answers in place of the point when told to.
class StrikeRecorder : public StruckByHand {
  CW_COMPONENT(StrikeRecorder)

 public:
  struct Blow {
    const cw::SceneObject* struck;
    bool firstTouch;
    float force;
  };
  std::vector<Blow> blows;
  bool answers = false;

  bool OnStruckByHand(const HandStrike& strike) override {
    blows.push_back({&strike.struck, strike.firstTouch, strike.force});
    return answers;
  }
  static void Reflect(cw::TypeBuilder<StrikeRecorder>&) {}
};
CW_REGISTER_TEST_COMPONENT(StrikeRecorder)

namespace {

using HandContacts = ContactsTest;

// The hand lets the nearest StruckByHand at or above what it touches answer every touch; the point of a
// first touch is paid unless the answer takes its place.
TEST_F(HandContacts, WhatIsStruckAnswersEveryTouchAndMayTakeThePointsPlace) {
  Begin();
  cw::SceneObject* item = cw::SceneObject::Create("Item");
  auto* recorder = item->AddComponent<StrikeRecorder>();
  cw::SceneObject* part = Piece("Part");
  part->transform.SetParent(item);
  ic->OnCollisionBegin(Hit(part));
  ic->OnCollisionBegin(Hit(part));
  ASSERT_EQ(recorder->blows.size(), 2u);
  EXPECT_EQ(recorder->blows[0].struck, part);
  EXPECT_TRUE(recorder->blows[0].firstTouch);
  EXPECT_FALSE(recorder->blows[1].firstTouch);
  EXPECT_FLOAT_EQ(recorder->blows[0].force, InputController::WallExplosionForce(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(gm->currentScore, 1);

  recorder->answers = true;
  cw::SceneObject* other = Piece("Other");
  other->transform.SetParent(item);
  ic->OnCollisionBegin(Hit(other));
  EXPECT_EQ(recorder->blows.size(), 3u);
  EXPECT_EQ(gm->currentScore, 1);
  EXPECT_TRUE(ic->HasSeen(other->InstanceId()));

  // Off the scoring layer: answered, never a first touch.
  cw::SceneObject* ground = Piece("Ground", 8, "Ground");
  ground->transform.SetParent(item);
  ic->OnCollisionBegin(Hit(ground));
  ASSERT_EQ(recorder->blows.size(), 4u);
  EXPECT_FALSE(recorder->blows[3].firstTouch);
}

TEST_F(HandContacts, APieceScoresOncePerLevel) {
  Begin();
  cw::SceneObject* piece = Piece("Cube");
  ic->OnCollisionBegin(Hit(piece));
  ic->OnCollisionBegin(Hit(piece));
  EXPECT_EQ(gm->currentScore, 1);
  EXPECT_EQ(std::count(ic->objectIDs.begin(), ic->objectIDs.end(), piece->InstanceId()), 1);
  // One floating text, under the game controller's object, at height 4 over the piece.
  ASSERT_EQ(game->Children().size(), 1u);
  EXPECT_FLOAT_EQ(game->Children()[0]->transform.Position().y, 4.0f);
  EXPECT_FLOAT_EQ(game->Children()[0]->transform.Position().z, 8.0f);
}

TEST_F(HandContacts, NothingCountsWhileTheGameIsNotRunning) {
  Begin();
  gm->gameStarted = false;
  GrabbableObject* club = Club();
  cw::SceneObject* piece = Piece("Cube");
  cw::BoxCollider* gate = Trigger("Checkpoint", 3.0f);
  auto* flag = gate->Owner()->AddComponent<FlagCheckpoint>();
  ic->OnCollisionBegin(Hit(club->Owner()));
  ic->OnCollisionBegin(Hit(piece));
  ic->OnTriggerEnter(*gate);
  club->OnCollisionBegin(Hit(piece));
  EXPECT_FALSE(ic->grabbedObject);
  EXPECT_TRUE(club->grabbable);
  EXPECT_FALSE(flag->activated);
  EXPECT_EQ(gm->currentScore, 0);
  EXPECT_TRUE(ic->objectIDs.empty());
}

struct LayerCase {
  const char* tag;
  int layer;
  int points;
  bool remembered;
  friend void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.tag << " on layer " << c.layer; }
};

class HandScoringLayer : public ContactsTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(HandScoringLayer, OnlyTheScoringLayerScores) {
  Begin();
  const LayerCase& c = GetParam();
  cw::SceneObject* o = Piece("Thing", c.layer, c.tag);
  // A multiplier wall answers the hand through its block.
  if (std::string(c.tag) == "BrickWall") o->transform.SetParent(cw::SceneObject::Create("Block")->AddComponent<MultiplierBlock>()->Owner());
  ic->OnCollisionBegin(Hit(o));
  EXPECT_EQ(gm->currentScore, c.points);
  EXPECT_EQ(ic->HasSeen(o->InstanceId()), c.remembered);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandScoringLayer,
                         ::testing::Values(LayerCase{"Obstacle", 10, 1, true}, LayerCase{"Untagged", 10, 1, true},
                                           LayerCase{"Obstacle", 0, 0, false}, LayerCase{"Vase", 9, 0, false},
                                           LayerCase{"BrickWall", 0, 0, false}, LayerCase{"Ground", 8, 0, false},
                                           // A multiplier wall on the scoring layer sets the multiplier, pays nothing.
                                           LayerCase{"BrickWall", 10, 0, true}),
                         cw::test::CaseName());

TEST_F(HandContacts, AGrabAndAPointComeFromOneContact) {
  Begin();
  GrabbableObject* club = Club();
  ic->OnCollisionBegin(Hit(club->Owner()));
  EXPECT_EQ(ic->grabbedObject.Get(), club);
  EXPECT_EQ(club->Owner()->Parent(), hand);
  EXPECT_FALSE(club->grabbable);
  EXPECT_TRUE(club->rb->isKinematic);
  EXPECT_FLOAT_EQ(ic->yPosMin, 1.5f);
  EXPECT_EQ(gm->currentScore, 1);

  // In the hand it moves to grabPos, then rides on the tilting part.
  RunFor(0.5f);
  EXPECT_EQ(club->Owner()->Parent(), rotate);
}

TEST_F(HandContacts, AHeldObjectBlocksTheHandsOwnContacts) {
  Begin();
  GrabbableObject* club = Club();
  ic->OnCollisionBegin(Hit(club->Owner()));

  cw::SceneObject* gap = cw::SceneObject::Create("GapButtons");
  auto* buttons = gap->AddComponent<GapButtonsScript>();
  cw::SceneObject* button = cw::SceneObject::Create("ButtonR", gap);
  button->tag = "ButtonR";
  button->AddComponent<cw::BoxCollider>();
  buttons->buttonR = button;
  cw::SceneObject* piece = Piece("Cube");

  ic->OnCollisionBegin(Hit(button));
  ic->OnCollisionBegin(Hit(piece));
  EXPECT_FALSE(buttons->IsPressed(true));
  EXPECT_EQ(gm->currentScore, 1);
  EXPECT_FALSE(ic->HasSeen(piece->InstanceId()));

  // With empty hands the same button is pressed, whatever its layer.
  ic->LetGoOfGrabbedObject();
  ic->OnCollisionBegin(Hit(button));
  EXPECT_TRUE(buttons->IsPressed(true));
}

TEST_F(HandContacts, AHeldClubScoresEachNewPieceOnce) {
  Begin();
  GrabbableObject* club = Club();
  ic->OnCollisionBegin(Hit(club->Owner()));
  cw::SceneObject* a = Piece("A");
  cw::SceneObject* b = Piece("B", 0);
  club->OnCollisionBegin(Hit(a));
  club->OnCollisionBegin(Hit(a));
  club->OnCollisionBegin(Hit(b));
  EXPECT_EQ(gm->currentScore, 2);  // the club itself, then A once; B is off the scoring layer

  club->collideAndScore = false;
  club->OnCollisionBegin(Hit(Piece("C")));
  EXPECT_EQ(gm->currentScore, 2);
}

TEST_F(HandContacts, LettingGoDropsTheObjectAndItShrinksAway) {
  Begin();
  GrabbableObject* club = Club();
  club->rb->constraints = cw::FreezeFlags::kAll;
  ic->OnCollisionBegin(Hit(club->Owner()));
  cw::Ref<cw::SceneObject> held = club->Owner();

  ic->LetGoOfGrabbedObject();
  EXPECT_FALSE(ic->grabbedObject);
  EXPECT_FLOAT_EQ(ic->yPosMin, 0.0f);
  EXPECT_EQ(held->Parent(), game);
  EXPECT_EQ(held->layer, 0);
  EXPECT_EQ(held->tag, "Untagged");
  EXPECT_FALSE(club->rb->isKinematic);
  EXPECT_EQ(club->rb->constraints, 0);

  RunFor(1.2f);
  EXPECT_FALSE(held);
}

TEST_F(HandContacts, AnObjectLetGoDuringItsGrabStaysOutOfTheHand) {
  Begin();
  GrabbableObject* club = Club();
  ic->OnCollisionBegin(Hit(club->Owner()));
  cw::SceneObject* o = club->Owner();
  RunFor(0.1f);
  ic->LetGoOfGrabbedObject();
  const cw::Vec3 releasedAt = o->transform.Position();
  RunFor(0.4f);
  EXPECT_EQ(o->Parent(), game);
  EXPECT_NEAR(o->transform.Position().x, releasedAt.x, 1e-3f);
  EXPECT_NEAR(o->transform.Position().z, releasedAt.z, 1e-3f);
}

TEST_F(HandContacts, ACheckpointActivatesOnceAndTheHandFollowsItsHeight) {
  Begin();
  cw::BoxCollider* gate = Trigger("Checkpoint", 3.0f);
  auto* flag = gate->Owner()->AddComponent<FlagCheckpoint>();
  cw::SceneObject* confetti = cw::SceneObject::Create("Confetti");
  confetti->SetActive(false);
  flag->confetti1 = confetti;

  ic->OnTriggerEnter(*gate);
  EXPECT_TRUE(flag->activated);
  EXPECT_TRUE(confetti->ActiveSelf());
  EXPECT_TRUE(ic->HasSeen(gate->InstanceId()));
  EXPECT_FLOAT_EQ(ic->targetYPos, ic->initialPos.y);  // entering a checkpoint does not lift

  ic->OnTriggerStay(*gate);
  EXPECT_FLOAT_EQ(ic->targetYPos, 3.0f);

  ic->OnTriggerExit(*gate);
  flag->activated = false;  // only the hand's memory stops a second activation now
  confetti->SetActive(false);
  ic->OnTriggerEnter(*gate);
  EXPECT_FALSE(flag->activated);
  EXPECT_FALSE(confetti->ActiveSelf());
  EXPECT_EQ(std::count(ic->objectIDs.begin(), ic->objectIDs.end(), gate->InstanceId()), 1);
}

struct LiftCase {
  float height;
  float yPosMin;
  float expected;
  friend void PrintTo(const LiftCase& c, std::ostream* os) { *os << "volume at " << c.height << " floor " << c.yPosMin; }
};

class HandLift : public ContactsTest, public ::testing::WithParamInterface<LiftCase> {};

TEST_P(HandLift, ALiftVolumeIsClampedToTheHandsRange) {
  Begin();
  const LiftCase& c = GetParam();
  ic->yPosMin = c.yPosMin;
  cw::BoxCollider* volume = Trigger("Untagged", c.height);
  ic->OnTriggerEnter(*volume);
  EXPECT_FLOAT_EQ(ic->targetYPos, c.expected);
  ic->targetYPos = -100.0f;
  ic->OnTriggerStay(*volume);
  EXPECT_FLOAT_EQ(ic->targetYPos, c.expected);
  ic->OnTriggerExit(*volume);
  EXPECT_FLOAT_EQ(ic->targetYPos, ic->initialPos.y);
}

// The hand rides with the runner: on a hill a volume lifts it by the volume's height above him, not by its
// height above the world's origin.
TEST_F(ContactsTest, ALiftVolumeOnAHillLiftsTheHandByItsHeightAboveTheRunner) {
  Begin();
  runnerObject->transform.SetPosition({0.0f, 6.0f, 0.0f});
  cw::BoxCollider* volume = Trigger("Untagged", 6.0f + 1.8f);
  ic->OnTriggerEnter(*volume);
  EXPECT_NEAR(ic->targetYPos, 1.8f, 1e-4f);
  runnerObject->transform.SetPosition({0.0f, 9.0f, 0.0f});  // the runner has climbed past it
  ic->OnTriggerStay(*volume);
  EXPECT_NEAR(ic->targetYPos, 0.0f, 1e-4f);  // never below the lowest height a volume may set
}

INSTANTIATE_TEST_SUITE_P(Cases, HandLift,
                         ::testing::Values(LiftCase{3.5f, 0.0f, 3.5f}, LiftCase{12.0f, 0.0f, 8.0f},
                                           LiftCase{8.0f, 0.0f, 8.0f}, LiftCase{-2.0f, 0.0f, 0.0f},
                                           LiftCase{1.0f, 2.75f, 2.75f}),
                         cw::test::CaseName());

TEST_F(HandContacts, LeavingAVolumeIdlesTheHandOnlyWithTheFingerUp) {
  Begin();
  cw::BoxCollider* volume = Trigger("Untagged", 3.0f);
  ic->buttonDown = true;
  ic->OnTriggerExit(*volume);
  EXPECT_FALSE(ic->isIdle);
  ic->buttonDown = false;
  ic->OnTriggerExit(*volume);
  EXPECT_TRUE(ic->isIdle);
  ic->OnTriggerEnter(*volume);
  EXPECT_FALSE(ic->isIdle);
}

TEST_F(HandContacts, TheFinishLineCountsOnce) {
  Begin();
  GrabbableObject* club = Club();
  ic->OnCollisionBegin(Hit(club->Owner()));
  cw::BoxCollider* line = Trigger("Checkers", 1.0f);

  ic->OnTriggerEnter(*line);
  EXPECT_TRUE(ic->hitCheckers);
  EXPECT_FALSE(ic->grabbedObject);
  EXPECT_FLOAT_EQ(runner->speed, 23.0f);
  EXPECT_FLOAT_EQ(ic->yPosMin, 2.75f);
  EXPECT_FLOAT_EQ(ic->rotateByLimit, 30.0f);
  EXPECT_FALSE(field->Owner()->ActiveSelf());

  ic->OnTriggerStay(*line);
  ic->OnTriggerEnter(*Trigger("Checkers", 1.0f));
  EXPECT_FLOAT_EQ(runner->speed, 23.0f);

  // The forward limits close in on z = 5 and the hand is drawn there.
  RunFor(2.1f);
  EXPECT_FLOAT_EQ(ic->zLimits.x, 5.0f);
  EXPECT_FLOAT_EQ(ic->zLimits.y, 5.0f);
  EXPECT_NEAR(hand->transform.LocalPosition().z, 5.0f, 1e-4f);
}

struct ForceCase {
  float z, start, end, force;
  friend void PrintTo(const ForceCase& c, std::ostream* os) {
    *os << "at " << c.z << " of " << c.start << " to " << c.end;
  }
};

class WallForce : public ::testing::TestWithParam<ForceCase> {};

TEST_P(WallForce, FollowsTheShareOfTheSlideCovered) {
  const ForceCase& c = GetParam();
  EXPECT_NEAR(InputController::WallExplosionForce(c.z, c.start, c.end), c.force, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Cases, WallForce,
                         ::testing::Values(ForceCase{10.0f, 10.0f, 60.0f, 6000.0f}, ForceCase{60.0f, 10.0f, 60.0f, 1000.0f},
                                           ForceCase{30.0f, 10.0f, 60.0f, 4000.0f},  // 40 % of the slide
                                           ForceCase{70.0f, 10.0f, 60.0f, 0.0f},     // past the end, not clamped
                                           ForceCase{3.0f, 0.0f, 0.0f, 6000.0f}),  // no slide yet
                         cw::test::CaseName());

TEST_F(HandContacts, AMultiplierWallSetsTheMultiplierWithoutPoints) {
  Begin();
  cw::SceneObject* block = cw::SceneObject::Create("Block");
  auto* multiplier = block->AddComponent<MultiplierBlock>();
  multiplier->multiplier = 2.5f;
  cw::SceneObject* wall = Piece("Wall", kScoring, "BrickWall");
  wall->transform.SetParent(block);
  cw::SceneObject* bricks = cw::SceneObject::Create("WallPieces", block);
  cw::SceneObject* brick = cw::SceneObject::Create("Brick", bricks);
  brick->transform.SetPosition({1.0f, 0.5f, 8.5f});
  auto* brickCollider = brick->AddComponent<cw::BoxCollider>();
  auto* brickBody = brick->AddComponent<cw::RigidBody>();
  brickBody->isKinematic = true;
  brickBody->useGravity = false;
  // As the shipped wall stands: the brick is drawn, its body and collider are off until the blow.
  brickCollider->SetEnabled(false);
  brickBody->SetEnabled(false);
  multiplier->wallFracturesRoot = bricks;
  world->Frame(kDt);

  ic->OnCollisionBegin(Hit(wall));
  EXPECT_FLOAT_EQ(gm->endMultiplier, 2.5f);
  EXPECT_EQ(gm->currentScore, 0);
  EXPECT_TRUE(ic->HasSeen(wall->InstanceId()));
  // The wall gives way to its bricks, which are blown away from it.
  EXPECT_FALSE(wall->ActiveSelf());
  EXPECT_FALSE(brickBody->isKinematic);
  EXPECT_TRUE(brickBody->IsEnabled());
  EXPECT_TRUE(brickCollider->IsEnabled());
  RunFor(0.1f);
  EXPECT_GT(brick->transform.Position().x, 1.0f);

  // A wall without prepared bricks and without a mesh to cut: still counted, nothing breaks.
  cw::SceneObject* bare = Piece("Bare", kScoring, "BrickWall");
  bare->transform.SetParent(cw::SceneObject::Create("Block")->AddComponent<MultiplierBlock>()->Owner());
  ic->OnCollisionBegin(Hit(bare));
  EXPECT_TRUE(ic->HasSeen(bare->InstanceId()));
  EXPECT_EQ(gm->currentScore, 0);
}

}  // namespace
}  // namespace contactstest
