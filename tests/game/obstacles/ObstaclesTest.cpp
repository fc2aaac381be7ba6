// Loose pieces and planks: the kill height, phasing out at the finish line, the plank's random side,
// its axis lock, the in-place window and its one-time points.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Random.h"
#include "obstacles/ObstacleBuilder.h"
#include "obstacles/ObstaclePiece.h"
#include "obstacles/PlankObstacle.h"
#include "obstacles/SlideLock.h"
#include "ui/PlusOneScript.h"
#include "tests/game/ContactsFixture.h"
#include "tests/support/CaseNames.h"

namespace contactstest {
namespace {

using Obstacles = ContactsTest;

// One height and phasing state, and whether the piece is still there two frames later.
struct KillCase {
  float height;
  bool phasing;
  bool survives;
  friend void PrintTo(const KillCase& c, std::ostream* os) { *os << "at " << c.height << (c.phasing ? " phasing" : ""); }
};

class PieceKillHeight : public ContactsTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(PieceKillHeight, DestroysAFallenPieceUnlessItIsPhasing) {
  const KillCase& c = GetParam();
  cw::SceneObject* o = cw::SceneObject::Create("Cube");
  o->transform.SetPosition({0.0f, c.height, 0.0f});
  auto* piece = o->AddComponent<ObstaclePiece>();
  piece->phasing = c.phasing;
  // The reference turns empty when its object is destroyed, while the raw pointer could no longer
  // be used to find out.
  cw::Ref<cw::SceneObject> ref = o;
  world->Frame(kDt);
  world->Frame(kDt);
  EXPECT_EQ(static_cast<bool>(ref), c.survives);
}

// The kill height itself counts as fallen: -10 destroys and -9.99 does not. Phasing spares a piece
// even at -30.
INSTANTIATE_TEST_SUITE_P(Cases, PieceKillHeight,
                         ::testing::Values(KillCase{-10.0f, false, false}, KillCase{-9.99f, false, true},
                                           KillCase{-30.0f, false, false}, KillCase{-30.0f, true, true},
                                           KillCase{0.5f, false, true}),
                         cw::test::CaseName());

// A starting velocity, the piece's limit, and the velocity it should be left with.
struct KnockCase {
  cw::Vec3 velocity;
  float limit;
  cw::Vec3 expected;  // after one physics step, gravity aside
  friend void PrintTo(const KnockCase& c, std::ostream* os) {
    *os << "moving " << c.velocity.x << " " << c.velocity.y << " " << c.velocity.z << " limit " << c.limit;
  }
};

class PieceKnockSpeed : public ContactsTest, public ::testing::WithParamInterface<KnockCase> {};

// A piece shot across the ground by the hand is held to its limit; its fall is left alone.
TEST_P(PieceKnockSpeed, HoldsTheSpeedAcrossTheGroundToTheLimit) {
  const KnockCase& c = GetParam();
  cw::SceneObject* o = Piece("Cube", kScoring, "Obstacle", {0.0f, 20.0f, 8.0f});
  o->AddComponent<ObstaclePiece>()->maxKnockSpeed = c.limit;
  auto* body = o->GetComponent<cw::RigidBody>();
  body->useGravity = false;
  Begin();
  body->SetVelocity(c.velocity);
  world->Frame(kDt);
  const cw::Vec3 v = body->Velocity();
  EXPECT_NEAR(v.x, c.expected.x, 1e-3f);
  EXPECT_NEAR(v.y, c.expected.y, 1e-3f);
  EXPECT_NEAR(v.z, c.expected.z, 1e-3f);
}

// Only x and z count towards the limit, and their direction is kept: (30, -40) is a speed of 50,
// so a limit of 10 scales it by 0.2 to (6, -8). A fall of -30 stays as it is, and a limit of 0
// means no limit.
INSTANTIATE_TEST_SUITE_P(Cases, PieceKnockSpeed,
                         ::testing::Values(KnockCase{{60.0f, 5.0f, 0.0f}, 18.0f, {18.0f, 5.0f, 0.0f}},
                                           KnockCase{{30.0f, 0.0f, -40.0f}, 10.0f, {6.0f, 0.0f, -8.0f}},
                                           KnockCase{{10.0f, -30.0f, 0.0f}, 18.0f, {10.0f, -30.0f, 0.0f}},
                                           KnockCase{{60.0f, 0.0f, 0.0f}, 0.0f, {60.0f, 0.0f, 0.0f}}),
                         cw::test::CaseName());

// What strikes the piece and how fast, whether the pieces belong to a wall, and whether the
// neighbour should wake.
struct WakeCase {
  bool kinematicStriker;
  float impactSpeed;
  bool underWall;  // the pieces sit under an obstacle root
  bool wakes;
  friend void PrintTo(const WakeCase& c, std::ostream* os) {
    *os << (c.kinematicStriker ? "kinematic" : "dynamic") << " at " << c.impactSpeed << (c.underWall ? " under a wall" : " alone");
  }
};

class PieceWakesItsWall : public ContactsTest, public ::testing::WithParamInterface<WakeCase> {};

// A sleeping piece left without support would hang in the air: a hard hit wakes the whole wall.
TEST_P(PieceWakesItsWall, OnAHardHit) {
  const WakeCase& c = GetParam();
  cw::SceneObject* wall = cw::SceneObject::Create("Wall");
  // The builder on the root is what makes the group a wall; without it the pieces merely share a
  // parent.
  if (c.underWall) wall->AddComponent<ObstacleBuilder>();
  cw::SceneObject* struck = Piece("Cube_0_0_0", kScoring, "Obstacle", {0.0f, 30.0f, 8.0f});
  cw::SceneObject* above = Piece("Cube_0_1_0", kScoring, "Obstacle", {5.0f, 30.0f, 8.0f});
  struck->transform.SetParent(wall, true);
  above->transform.SetParent(wall, true);
  auto* piece = struck->AddComponent<ObstaclePiece>();
  cw::SceneObject* striker = Piece("Striker", 11, "Untagged", {-5.0f, 30.0f, 8.0f});
  auto* strikerBody = striker->GetComponent<cw::RigidBody>();
  strikerBody->isKinematic = c.kinematicStriker;
  Begin();
  auto* aboveBody = above->GetComponent<cw::RigidBody>();
  aboveBody->Sleep();
  // Without this check a neighbour that never fell asleep would pass for one that was woken.
  ASSERT_TRUE(aboveBody->IsSleeping());
  cw::Collision hit = Hit(striker);
  // The contact is made by hand and passed straight to the piece, so the impact speed is exactly
  // the one in the case and no real collision is needed.
  hit.relativeVelocity = {c.impactSpeed, 0.0f, 0.0f};
  piece->OnCollisionBegin(hit);
  EXPECT_EQ(!aboveBody->IsSleeping(), c.wakes);
}

// A kinematic striker wakes the wall even at 0.5. A dynamic one does so at 6 but not at 1, and
// outside a wall even a kinematic hit at 6 wakes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, PieceWakesItsWall,
                         ::testing::Values(WakeCase{true, 0.5f, true, true}, WakeCase{false, 6.0f, true, true},
                                           WakeCase{false, 1.0f, true, false},
                                           WakeCase{true, 6.0f, false, false}),
                         cw::test::CaseName());

TEST_F(Obstacles, APieceAtTheFinishLineShrinksForTwoSecondsThenGoes) {
  cw::SceneObject* o = Piece("Cube");
  auto* piece = o->AddComponent<ObstaclePiece>();
  // A trigger with another tag comes first, to show that the tag starts the phasing and not just
  // any trigger.
  cw::BoxCollider* other = Trigger("Untagged", 0.0f);
  piece->OnTriggerEnter(*other);
  EXPECT_FALSE(piece->phasing);

  cw::BoxCollider* line = Trigger("Checkers", 0.0f);
  piece->OnTriggerEnter(*line);
  EXPECT_TRUE(piece->phasing);
  // The collider goes off in the same call, before the shrinking has run at all.
  EXPECT_FALSE(o->GetComponent<cw::BoxCollider>()->IsEnabled());

  // Falling below the kill height meanwhile does not cut the shrink short.
  o->transform.SetPosition({0.0f, -50.0f, 0.0f});
  cw::Ref<cw::SceneObject> ref = o;
  // At 1.5 seconds the piece must exist and be smaller; another 0.6 brings it to 2.1, just past
  // the two seconds.
  RunFor(1.5f);
  ASSERT_TRUE(ref);
  EXPECT_LT(o->transform.LocalScale().x, 1.0f);
  RunFor(0.6f);
  EXPECT_FALSE(ref);
}

// A plank obstacle with its plank child, turned by `yaw` degrees.
PlankObstacle* MakePlank(float yaw, bool withPlank = true) {
  cw::SceneObject* root = cw::SceneObject::Create("Planks");
  root->transform.SetEuler({0.0f, yaw, 0.0f});
  auto* p = root->AddComponent<PlankObstacle>();
  // Pure red and pure green, so one look at the tint tells which state the script last showed.
  p->plankWrong = {1.0f, 0.0f, 0.0f, 1.0f};
  p->plankCorrect = {0.0f, 1.0f, 0.0f, 1.0f};
  // Leaves the `plank` reference empty, for the test of an obstacle that lost its plank.
  if (!withPlank) return p;
  cw::SceneObject* plank = cw::SceneObject::Create("Plank", root);
  plank->transform.SetLocalPosition({0.0f, 0.2f, 0.5f});
  plank->AddComponent<cw::MeshRenderer>()->SetSharedMaterial(std::make_shared<cw::Material>(cw::ShaderKind::Lit));
  plank->AddComponent<cw::BoxCollider>();
  plank->AddComponent<cw::RigidBody>()->useGravity = false;
  // Has to be set before the next frame, since the script chooses the plank's side on its first
  // one.
  p->plank = plank;
  return p;
}

TEST_F(Obstacles, APlankStartsOnTheSideItsDrawPicks) {
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    cw::Random::Seed(seed);
    // Takes the draw in advance and then seeds again, so the plank draws the same number. Below 5
    // it starts at +8, otherwise at -8.
    const int r = cw::Random::Range(0, 10);
    cw::Random::Seed(seed);
    PlankObstacle* p = MakePlank(0.0f);
    world->Frame(kDt);
    const cw::Vec3 local = p->plank->transform.LocalPosition();
    EXPECT_FLOAT_EQ(local.x, r < 5 ? 8.0f : -8.0f) << "seed " << seed;
    EXPECT_FLOAT_EQ(local.y, 0.2f);
    EXPECT_FLOAT_EQ(local.z, 0.5f);
    EXPECT_EQ(p->plankMR.Get(), p->plank->GetComponent<cw::MeshRenderer>());
    cw::SceneObject::Destroy(p->Owner());  // planks of earlier seeds would push this one about
    world->Frame(kDt);
  }
}

// A side the level builder judged out of the hand's reach gives way to the other; the draw is the same.
TEST_F(Obstacles, APlankSideOutOfTheHandsReachGivesWayToTheOther) {
  const struct {
    bool right, left;
    const char* expect;  // "draw": the side the draw picks, else the one side left
  } cases[] = {{false, true, "left"}, {true, false, "right"}, {false, false, "draw"}};
  for (const auto& c : cases) {
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      SCOPED_TRACE(testing::Message() << "right " << c.right << " left " << c.left << " seed " << seed);
      cw::Random::Seed(seed);
      const int r = cw::Random::Range(0, 10);
      // The value that follows the plank's single draw. Reading the same value after the frame
      // proves that exactly one number was used, so later random choices do not shift.
      const float next = cw::Random::Value();
      cw::Random::Seed(seed);
      PlankObstacle* p = MakePlank(0.0f);
      // Set before the first frame, because the side is picked there. With both sides ruled out,
      // the draw decides as if neither were.
      p->canStartRight = c.right;
      p->canStartLeft = c.left;
      world->Frame(kDt);
      const std::string side(c.expect);
      const float expected = side == "right" ? 8.0f : side == "left" ? -8.0f : (r < 5 ? 8.0f : -8.0f);
      EXPECT_FLOAT_EQ(p->plank->transform.LocalPosition().x, expected);
      EXPECT_FLOAT_EQ(cw::Random::Value(), next) << "the one draw is taken whatever the sides";
      cw::SceneObject::Destroy(p->Owner());
      world->Frame(kDt);
    }
  }
}

TEST_F(Obstacles, APlankWithoutItsPlankStillDrawsAndDoesNothingElse) {
  cw::Random::Seed(7);
  // Throws away the number the obstacle will draw, so `next` is the one that should come after it.
  cw::Random::Range(0, 10);
  const float next = cw::Random::Value();
  cw::Random::Seed(7);
  PlankObstacle* p = MakePlank(0.0f, false);
  world->Frame(kDt);
  world->Frame(kDt);
  EXPECT_FLOAT_EQ(cw::Random::Value(), next);
  EXPECT_FALSE(p->plankCorrectFlag);
  EXPECT_FALSE(p->scoreGiven);
  EXPECT_EQ(gm->currentScore, 0);
}

// A turn of the obstacle, the constraint code it should give, and the axes that code is read in.
struct LockCase {
  cw::Vec3 euler;  // the obstacle's turn
  int32_t code;
  bool worldAxes;  // the code refers to the world's axes, not the obstacle's
  friend void PrintTo(const LockCase& c, std::ostream* os) {
    *os << "yaw " << c.euler.y;
    if (c.euler.x != 0.0f) *os << " pitch " << c.euler.x;
  }
};

class PlankLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(PlankLock, SlidesAlongTheObstaclesSidewaysAxis) {
  const cw::Quat turn = cw::EulerToQuat(GetParam().euler);
  const SlideLock lock = SlideLock::Along(turn);
  EXPECT_EQ(lock.code, GetParam().code);
  const cw::Quat expected = GetParam().worldAxes ? cw::kIdentity : turn;
  // The sign is ignored because a quaternion and its negative stand for the same turn.
  EXPECT_NEAR(std::fabs(glm::dot(lock.frame, expected)), 1.0f, 1e-6f);
  // Whatever the code and frame, the one free direction is the obstacle's right.
  const cw::Vec3 free = lock.frame * (lock.code == SlideLock::kSlideAlongX ? cw::kRight : cw::kForward);
  // Either sign will do: the plank slides both ways along the axis, so left is as good as right.
  EXPECT_NEAR(std::fabs(glm::dot(free, turn * cw::kRight)), 1.0f, 1e-5f);
}

// On a level stretch along a world axis the plain codes 124 (slide along x) and 118 (along z) serve.
INSTANTIATE_TEST_SUITE_P(Cases, PlankLock,
                         ::testing::Values(LockCase{{0, 0, 0}, 124, true}, LockCase{{0, 90, 0}, 118, true},
                                           LockCase{{0, 180, 0}, 124, true}, LockCase{{0, -90, 0}, 118, true},
                                           LockCase{{0, 15, 0}, 124, false}, LockCase{{0, 30, 0}, 124, false},
                                           LockCase{{0, 45, 0}, 124, false}, LockCase{{0, 200, 0}, 124, false},
                                           LockCase{{6, 0, 0}, 124, false}),  // a rising stretch
                         cw::test::CaseName());

TEST_F(Obstacles, APlankOnADiagonalStretchSlidesOnlyAlongTheObstaclesSide) {
  PlankObstacle* p = MakePlank(30.0f);
  world->Frame(kDt);
  auto* body = p->plank->GetComponent<cw::RigidBody>();
  const cw::Vec3 start = p->plank->transform.LocalPosition();
  body->SetVelocity({4.0f, 0.0f, 2.0f});  // pushed partly across, partly along the track
  for (int i = 0; i < 30; ++i) world->Frame(kDt);
  const cw::Vec3 now = p->plank->transform.LocalPosition();
  EXPECT_GT(std::fabs(now.x - start.x), 0.5f);  // it slid sideways
  EXPECT_NEAR(now.y, start.y, 1e-4f);
  EXPECT_NEAR(now.z, start.z, 1e-4f);  // and not along the track
  // Turns the world velocity back into the obstacle's own axes, where z runs along the track and
  // must have been stopped by the lock.
  const cw::Vec3 v = glm::inverse(p->Owner()->transform.Rotation()) * body->Velocity();
  EXPECT_NEAR(v.z, 0.0f, 1e-4f);
}

TEST_F(Obstacles, APlankTurnedAcrossTheWorldSlidesAlongZ) {
  PlankObstacle* p = MakePlank(90.0f);
  world->Frame(kDt);
  EXPECT_EQ(p->plank->GetComponent<cw::RigidBody>()->constraints, 118);
  PlankObstacle* q = MakePlank(0.0f);
  world->Frame(kDt);
  EXPECT_EQ(q->plank->GetComponent<cw::RigidBody>()->constraints, 124);
}

struct WindowCase {
  float x;
  bool inPlace;
  friend void PrintTo(const WindowCase& c, std::ostream* os) { *os << "x " << c.x; }
};

class PlankWindow : public ContactsTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(PlankWindow, CountsTheBoundsAsInPlace) {
  PlankObstacle* p = MakePlank(0.0f);
  world->Frame(kDt);
  // Placed only after the first frame, which would otherwise move the plank to its starting side
  // at 8 or -8.
  p->plank->transform.SetLocalPosition({GetParam().x, 0.2f, 0.5f});
  world->Frame(kDt);
  EXPECT_EQ(p->plankCorrectFlag, GetParam().inPlace);
  EXPECT_EQ(gm->currentScore, GetParam().inPlace ? 5 : 0);
}

// The window runs from -1.25 to 1.25 with both ends included; 0.01 further out is out of place and
// pays nothing.
INSTANTIATE_TEST_SUITE_P(Cases, PlankWindow,
                         ::testing::Values(WindowCase{1.25f, true}, WindowCase{-1.25f, true}, WindowCase{0.0f, true},
                                           WindowCase{1.26f, false}, WindowCase{-1.26f, false}),
                         cw::test::CaseName());

TEST_F(Obstacles, APlankPaysOnceButChangesColourEveryTime) {
  // A bare template with just the score text script, enough for the test to count the texts that
  // appear under the game object.
  gm->plusOnePrefab = cw::Template::FromNode(
      nlohmann::json{{"name", "PlusOne"}, {"components", nlohmann::json::array({{{"type", "PlusOneScript"}}})}});
  PlankObstacle* p = MakePlank(0.0f);
  world->Frame(kDt);
  // The whole tint, so a material never tinted (which reads white) shows as neither colour.
  auto tint = [&] {
    const cw::Color c = p->plankMR->GetMaterial()->GetColor("_ColorTint");
    return std::vector<float>{c.r, c.g, c.b, c.a};
  };
  const std::vector<float> correct{0.0f, 1.0f, 0.0f, 1.0f};
  const std::vector<float> wrong{1.0f, 0.0f, 0.0f, 1.0f};
  // One frame after the move is enough for the script to update its flag and its colour.
  auto place = [&](float x) {
    p->plank->transform.SetLocalPosition({x, 0.2f, 0.5f});
    world->Frame(kDt);
  };

  place(0.3f);
  EXPECT_EQ(gm->currentScore, 5);
  world->RunFor(0.2f, kDt);  // it settles into the middle and holds there
  EXPECT_NEAR(p->plank->transform.LocalPosition().x, 0.0f, 1e-4f);
  // Kinematic once settled, so contacts no longer push the plank out of the middle.
  EXPECT_TRUE(p->plank->GetComponent<cw::RigidBody>()->isKinematic);
  EXPECT_EQ(tint(), correct);
  ASSERT_EQ(game->Children().size(), 1u);
  auto* text = game->Children()[0]->GetComponent<PlusOneScript>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->amount, 5);

  place(4.0f);
  EXPECT_FALSE(p->plankCorrectFlag);
  EXPECT_EQ(tint(), wrong);
  // Back inside the window, the flag and colour change again, but the score stays at 5 and no
  // second text appears.
  place(-1.0f);
  EXPECT_TRUE(p->plankCorrectFlag);
  EXPECT_EQ(tint(), correct);
  EXPECT_EQ(gm->currentScore, 5);
  EXPECT_EQ(game->Children().size(), 1u);
}

TEST_F(Obstacles, APlankFlaggedInPlaceShowsItsWrongColourOnItsFirstFrameOutside) {
  PlankObstacle* p = MakePlank(0.0f);
  // Set by hand before the script first runs, so the first frame sees a change from in place to
  // out of place and has to show the wrong colour.
  p->plankCorrectFlag = true;
  world->Frame(kDt);  // starts at +-8: out of place
  EXPECT_FALSE(p->plankCorrectFlag);
  EXPECT_EQ(p->plankMR->GetMaterial()->GetColor("_ColorTint").r, 1.0f);
  EXPECT_EQ(p->plankMR->GetMaterial()->GetColor("_ColorTint").g, 0.0f);
  // The flag alone is not a payment: the points are still marked as not given.
  EXPECT_FALSE(p->scoreGiven);
}

}  // namespace
}  // namespace contactstest
