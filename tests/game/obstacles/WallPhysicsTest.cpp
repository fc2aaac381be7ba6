// The item templates in the physics world: every wall and pile stands still on flat ground until it
// is struck, and a kinematic hand driven through a wall knocks pieces loose and scores each once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Scene.h"
#include "obstacles/ObstaclePiece.h"
#include "obstacles/PlankObstacle.h"
#include "runner/FlagCheckpoint.h"
#include "runner/PlayerSensor.h"
#include "tests/game/ItemKindRows.h"
#include "tests/game/ContactsFixture.h"
#include "tests/support/CaseNames.h"

namespace contactstest {
namespace {

class WallPhysics : public ContactsTest {
 protected:
  void SetUp() override {
    ContactsTest::SetUp();
    cw::SceneObject* ground = cw::SceneObject::Create("Ground");
    ground->layer = 8;
    ground->tag = "Ground";
    ground->transform.SetPosition({0.0f, -0.5f, 0.0f});
    ground->AddComponent<cw::BoxCollider>()->size = {60.0f, 1.0f, 60.0f};
  }
  cw::SceneObject* Place(const std::string& kind) {
    auto tpl = cw::Assets::Load<cw::Template>("Items/" + kind);
    if (!tpl) return nullptr;
    return tpl->Instantiate(cw::Vec3(0.0f), cw::kIdentity, nullptr);
  }

  // The hand as the runner template has it: a kinematic body on the hand layer with two boxes, the palm
  // and the fingers, reaching down to just above the track at the resting height of 1.
  void SolidHand() {
    hand->layer = 11;
    hand->AddComponent<cw::RigidBody>()->isKinematic = true;
    auto* palm = hand->AddComponent<cw::BoxCollider>();
    palm->size = {2.3f, 0.8f, 2.6f};
    palm->center = {0.0f, -0.36f, 0.0f};
    auto* fingers = hand->AddComponent<cw::BoxCollider>();
    fingers->size = {2.1f, 0.75f, 2.2f};
    fingers->center = {0.0f, -0.6f, 2.4f};
  }

  // The runner's sensor: a kinematic trigger beneath him.
  void SensorVolume() {
    cw::SceneObject* s = cw::SceneObject::Create("Sensor", runnerObject);
    s->layer = 9;
    s->AddComponent<cw::RigidBody>()->isKinematic = true;
    auto* box = s->AddComponent<cw::BoxCollider>();
    box->isTrigger = true;
    box->size = {0.9f, 2.0f, 1.1f};
    box->center = {0.0f, 1.05f, 0.1f};
    s->AddComponent<PlayerSensor>();
  }

  static std::vector<cw::RigidBody*> Bodies(cw::SceneObject* root) {
    return root->GetComponentsInChildren<cw::RigidBody>();
  }
};

class WallsAtRest : public WallPhysics, public ::testing::WithParamInterface<std::string> {};

TEST_P(WallsAtRest, StandStillUntilStruck) {
  // The tracks rise and fall by a few degrees; an item follows the track's pitch.
  constexpr float kSlope = 3.0f;
  cw::SceneObject* ground = cw::Scene::Current().RootObjects().front();
  ground->transform.SetEuler({kSlope, 0.0f, 0.0f});
  ground->transform.SetPosition({0.0f, -0.5f / std::cos(glm::radians(kSlope)), 0.0f});
  cw::SceneObject* root = Place(GetParam());
  ASSERT_NE(root, nullptr);
  root->transform.SetEuler({kSlope, 0.0f, 0.0f});
  RunFor(1.0f);  // the pieces settle onto each other
  std::map<cw::RigidBody*, cw::Vec3> start;
  for (cw::RigidBody* b : Bodies(root)) start[b] = b->transform().Position();
  ASSERT_FALSE(start.empty());
  RunFor(3.0f);
  float worst = 0.0f;
  std::string worstName;
  for (auto& [body, at] : start) {
    const float moved = glm::length(body->transform().Position() - at);
    if (moved > worst) {
      worst = moved;
      worstName = body->Owner()->name;
    }
  }
  EXPECT_LT(worst, 0.15f) << GetParam() << ": " << worstName << " moved " << worst;
}

INSTANTIATE_TEST_SUITE_P(Items, WallsAtRest,
                         ::testing::ValuesIn(gametest::ShippedKindNames({"Wall", "Shield", "Plank"})),
                         cw::test::CaseName());

// A gap's plank lies half over the road's edge. Where the road is banked or sags under it, it must not
// be shoved aside by the road or by pieces flying off a wall: nudged outwards it soon lies past where the
// hand can get round it, and the gap can no longer be bridged.
TEST_F(WallPhysics, AGapPlankLeftAloneStaysWhereItStarts) {
  cw::SceneObject* ground = cw::Scene::Current().RootObjects().front();
  for (const float bank : {-4.0f, 4.0f}) {
    SCOPED_TRACE(testing::Message() << "bank " << bank);
    ground->transform.SetEuler({0.0f, 0.0f, bank});
    cw::SceneObject* root = Place("GapPlank");
    ASSERT_NE(root, nullptr);
    auto* gap = root->GetComponent<PlankObstacle>();
    ASSERT_TRUE(gap && gap->plank);
    RunFor(0.05f);
    const float start = gap->plank->transform.LocalPosition().x;
    ASSERT_NEAR(std::fabs(start), PlankObstacle::kStartOffset, 1e-3f);
    // A piece thrown across its end on the way off the track.
    cw::SceneObject* piece = Place("Pieces/CubeSky");
    ASSERT_NE(piece, nullptr);
    const float side = start > 0.0f ? 1.0f : -1.0f;
    piece->transform.SetPosition({side * 4.0f, 0.8f, 2.0f});
    piece->GetComponent<cw::RigidBody>()->SetVelocity({side * 20.0f, 0.0f, 0.0f});
    RunFor(2.0f);
    EXPECT_NEAR(gap->plank->transform.LocalPosition().x, start, 0.02f);
    cw::SceneObject::Destroy(root);
    cw::SceneObject::Destroy(piece);
    RunFor(0.05f);
  }
}

TEST_F(WallPhysics, AHandSweptThroughAWallScoresEachPieceOnce) {
  cw::SceneObject* wall = Place("CubesWall_4x3");
  ASSERT_NE(wall, nullptr);
  SolidHand();
  Begin();
  ic->locked = true;  // the test drives the hand, not the finger
  RunFor(0.5f);

  // Sideways through the bottom row, from the left of the wall to its right.
  hand->transform.SetLocalPosition({-6.0f, 0.6f, 0.0f});
  RunFor(0.1f);
  for (int i = 0; i <= 90; ++i) {
    hand->transform.SetLocalPosition({-6.0f + i * (12.0f / 90.0f), 0.6f, 0.0f});
    world->Frame(kDt);
  }
  RunFor(1.0f);
  const int struck = gm->currentScore;
  EXPECT_GE(struck, 3);
  EXPECT_LE(struck, 12);
  EXPECT_EQ(static_cast<size_t>(struck), ic->objectIDs.size());

  // Back again: the pieces already struck pay nothing more.
  for (int i = 90; i >= 0; --i) {
    hand->transform.SetLocalPosition({-6.0f + i * (12.0f / 90.0f), 0.6f, 0.0f});
    world->Frame(kDt);
  }
  EXPECT_EQ(static_cast<size_t>(gm->currentScore), ic->objectIDs.size());
  EXPECT_LE(gm->currentScore, 12);
}

// A touch of the hand sends a piece off across the track, away from the hand and never back at the
// runner: close ahead of him a piece beside his line goes out on its own side even when the hand
// comes from that side; far ahead it goes where the hand sends it.
struct KnockCase {
  const char* name;
  float pieceX, pieceZ;  // where the piece stands, in the runner's frame
  float handFromX;       // the hand sweeps from here to the far side of the piece
  float outward;         // the sign its speed across the track must have
};

class PieceKnock : public WallPhysics, public ::testing::WithParamInterface<KnockCase> {};

TEST_P(PieceKnock, AStruckPieceLeavesAtKnockSpeedAndNotAtTheRunner) {
  const KnockCase& c = GetParam();
  auto tpl = cw::Assets::Load<cw::Template>("Items/Pieces/CubeCoral");
  ASSERT_TRUE(tpl);
  cw::SceneObject* piece = tpl->Instantiate(cw::Vec3(c.pieceX, 0.56f, c.pieceZ), cw::kIdentity, nullptr);
  SolidHand();
  Begin();
  ic->locked = true;
  RunFor(0.1f);
  // The hand touches it from the side it comes from, at the piece's depth.
  hand->transform.SetLocalPosition({c.pieceX + (c.handFromX > c.pieceX ? 1.7f : -1.7f), 0.6f, c.pieceZ - 0.5f});
  auto* knocked = piece->GetComponent<ObstaclePiece>();
  knocked->KnockAway(*hand);
  const cw::Vec3 v = piece->GetComponent<cw::RigidBody>()->Velocity();
  EXPECT_NEAR(std::sqrt(v.x * v.x + v.z * v.z), knocked->knockSpeed, 0.01f) << c.name;
  EXPECT_GT(v.x * c.outward, 0.0f) << c.name << ": across at " << v.x;
  EXPECT_GE(v.z, 0.0f) << c.name << ": back towards the runner";
}

INSTANTIATE_TEST_SUITE_P(Cases, PieceKnock,
                         ::testing::Values(KnockCase{"FarAheadGoesWithTheHand", 1.0f, 14.0f, 5.0f, -1.0f},
                                           KnockCase{"CloseAheadStaysOnItsSide", 1.0f, 4.0f, 5.0f, 1.0f},
                                           KnockCase{"CloseAheadStruckOutwards", -1.2f, 4.0f, 3.0f, -1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A wall left standing sleeps; a fast sweep takes its bottom row out in a step or two. The pieces
// above must come down, not hang where their support was, and nothing leaves faster than it may.
TEST_F(WallPhysics, AFastSweepUnderASleepingWallBringsItDown) {
  cw::SceneObject* wall = Place("CubesWall_4x3");
  ASSERT_NE(wall, nullptr);
  SolidHand();
  Begin();
  ic->locked = true;
  RunFor(3.0f);  // long enough for the wall to fall asleep
  std::map<std::string, cw::Vec3> before;
  for (cw::SceneObject* piece : wall->Children()) before[piece->name] = piece->transform.Position();

  hand->transform.SetLocalPosition({-6.0f, 0.6f, 0.0f});
  world->Frame(kDt);
  for (int i = 0; i <= 15; ++i) {  // 12 units in a quarter of a second
    hand->transform.SetLocalPosition({-6.0f + i * (12.0f / 15.0f), 0.6f, 0.0f});
    world->Frame(kDt);
  }
  world->Frame(kDt);
  world->Frame(kDt);  // the limit holds from the step after a push
  float fastest = 0.0f;
  for (int i = 0; i < 30; ++i) {
    world->Frame(kDt);
    for (cw::RigidBody* body : Bodies(wall)) {
      const cw::Vec3 v = body->Velocity();
      fastest = std::max(fastest, std::sqrt(v.x * v.x + v.z * v.z));
    }
  }
  RunFor(0.5f);
  // The hand moves at 48 units a second; the pieces are held near 18 (one step of a collision
  // between pieces may go over before the next step's limit).
  EXPECT_LE(fastest, 25.0f);

  int knockedOut = 0;
  for (cw::SceneObject* piece : wall->Children()) {
    const std::string& name = piece->name;  // Cube_<layer>_<row>_<column>
    if (name.rfind("Cube_0_0_", 0) != 0) continue;
    if (glm::length(piece->transform.Position() - before[name]) < 1.0f) continue;
    ++knockedOut;
    const std::string aboveName = "Cube_0_1_" + name.substr(9);
    for (cw::SceneObject* above : wall->Children()) {
      if (above->name != aboveName) continue;
      EXPECT_LT(above->transform.Position().y, before[aboveName].y - 0.3f) << aboveName << " hangs in the air";
    }
  }
  EXPECT_GE(knockedOut, 2);
}

TEST_F(WallPhysics, TheCheckpointIsSetOffByTheHandAndEndedByTheRunner) {
  cw::SceneObject* checkpoint = Place("Checkpoint");
  ASSERT_NE(checkpoint, nullptr);
  checkpoint->transform.SetPosition({0.0f, 0.0f, 12.0f});
  SolidHand();
  SensorVolume();
  Begin();
  ic->locked = true;
  auto* flag = checkpoint->GetComponentInChildren<FlagCheckpoint>();
  ASSERT_NE(flag, nullptr);

  // The runner walks forward with the hand 5 units ahead of him.
  float boosted = 0.0f;
  for (int i = 0; i < 240 && !runner->isDead; ++i) {
    runnerObject->transform.SetPosition({0.0f, 0.0f, i * 0.05f});
    world->Frame(kDt);
    if (flag->activated && boosted == 0.0f) boosted = runnerObject->transform.Position().z;
  }
  EXPECT_TRUE(flag->activated);
  EXPECT_GT(boosted, 0.0f);
  EXPECT_LT(boosted, 9.0f);  // the hand got there well before the runner
  EXPECT_EQ(std::count(ic->objectIDs.begin(), ic->objectIDs.end(), flag->Owner()->GetComponent<cw::Collider>()->InstanceId()), 1);
  RunFor(2.1f);
  EXPECT_FLOAT_EQ(runner->speed, runner->speedOG);  // the sensor reached the gate and ended the boost
}

TEST_F(WallPhysics, APieceThatReachesTheRunnerKillsHim) {
  SensorVolume();
  Begin();
  cw::SceneObject* piece = Place("Pieces/CubeCoral");
  ASSERT_NE(piece, nullptr);
  piece->transform.SetPosition({0.0f, 0.6f, 4.0f});
  world->Frame(kDt);
  piece->GetComponent<cw::RigidBody>()->SetVelocity({0.0f, 0.0f, -12.0f});
  RunFor(1.0f);
  EXPECT_TRUE(runner->isDead);
  EXPECT_FALSE(gm->gameStarted);
}

class PlankPush : public WallPhysics, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlankPush, TheHandPushesThePlankIntoPlaceForFivePoints) {
  cw::SceneObject* root = Place(GetParam());
  ASSERT_NE(root, nullptr);
  root->transform.SetPosition({0.0f, 0.0f, 5.0f});
  SolidHand();
  Begin();
  ic->locked = true;
  auto* plank = root->GetComponent<PlankObstacle>();
  ASSERT_NE(plank, nullptr);
  const float side = plank->plank->transform.LocalPosition().x;
  ASSERT_EQ(std::fabs(side), 8.0f);

  // From beyond the plank's end, the hand sweeps in towards the middle of the track at its resting height.
  const float from = side > 0.0f ? 14.0f : -14.0f;
  for (int i = 0; i <= 120 && !plank->scoreGiven; ++i) {
    hand->transform.SetLocalPosition({from - (from / 120.0f) * i, 1.0f, 5.0f});
    world->Frame(kDt);
  }
  EXPECT_TRUE(plank->scoreGiven);
  EXPECT_TRUE(plank->plankCorrectFlag);
  EXPECT_EQ(gm->currentScore, 5);
  EXPECT_NEAR(plank->plank->transform.LocalPosition().y, 0.2f, 1e-4f);  // it slides, it does not fall
}

INSTANTIATE_TEST_SUITE_P(Items, PlankPush, ::testing::Values("PlanksVertical1", "PlanksHorizontal1"),
                         cw::test::CaseName());

class WallBlast : public WallPhysics, public ::testing::WithParamInterface<float> {};

// The shipped multiplier wall, struck at the middle of its face: the force acts for one step, so the
// bricks leave at a speed the eye can follow (a 3 kg brick beside the blow: force / 60 / 3) and the
// weakest blow still moves them.
TEST_P(WallBlast, BricksFlyAtAReadableSpeed) {
  const float share = GetParam();  // of the end slide covered when the wall is struck
  auto tpl = cw::Assets::Load<cw::Template>("End/MultiplierBlock");
  ASSERT_TRUE(tpl);
  cw::SceneObject* block = tpl->Instantiate(cw::Vec3(0.0f, 0.0f, -5.0f), cw::kIdentity, nullptr);
  Begin();
  ic->startZMovement = 0.0f;
  ic->endZMovement = 100.0f;
  runnerObject->transform.SetLocalPosition({0.0f, 0.0f, 100.0f * share});
  cw::SceneObject* wall = nullptr;
  for (cw::SceneObject* child : block->Children()) {
    if (child->tag == "BrickWall") wall = child;
  }
  ASSERT_NE(wall, nullptr);
  cw::Collision hit = Hit(wall);
  hit.contactPoints.push_back(wall->transform.Position() + cw::Vec3(0.0f, 0.0f, -0.45f));
  ic->OnCollisionBegin(hit);
  world->Frame(kDt);
  world->Frame(kDt);
  float fastest = 0.0f;
  for (cw::RigidBody* body : block->GetComponentsInChildren<cw::RigidBody>()) {
    fastest = std::max(fastest, glm::length(body->Velocity()));
  }
  const float expected = InputController::WallExplosionForce(100.0f * share, 0.0f, 100.0f) / 60.0f / 3.0f;
  EXPECT_GT(fastest, 0.6f * expected);
  EXPECT_LT(fastest, 1.2f * expected + 1.0f);
  EXPECT_LT(fastest, 40.0f);
}

INSTANTIATE_TEST_SUITE_P(Shares, WallBlast, ::testing::Values(0.0f, 0.4f, 1.0f),
                         cw::test::CaseName());

}  // namespace
}  // namespace contactstest
