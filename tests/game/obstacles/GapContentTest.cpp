#include <gtest/gtest.h>

#include "engine/path/PathHolder.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "track/RoadMeshCreator.h"
#include "obstacles/GapButtonsScript.h"
#include "obstacles/GapSlideLeverScript.h"
#include "obstacles/PathCutter.h"
#include "hand/InputController.h"
#include "runner/PlayerScript.h"
#include "tests/support/GameWorldTest.h"
#include "tests/support/CaseNames.h"

namespace {

constexpr int kGround = 8;

// The shipped gap items on a straight track as wide and thick as the level tracks, heading `Heading()`
// degrees off world z: each one cuts its gap, and its switch (or plank) makes the gap walkable again.
class GapContentTest : public cw::test::GameWorldTest {
 protected:
  virtual float Heading() const { return 0.0f; }
  cw::Quat Turn() const { return cw::EulerToQuat({0.0f, Heading(), 0.0f}); }
  // The world point `along` units down the track and `side` units to its right.
  cw::Vec3 At(float side, float along) const { return Turn() * cw::Vec3(side, 0.0f, along); }
  float Along(cw::Vec3 world) const { return glm::dot(world, Turn() * cw::kForward); }

  void SetUp() override {
    GameWorldTest::SetUp();
    game = MakeGame();
    cw::SceneObject* o = cw::SceneObject::Create("Track", game->Owner());
    auto* path = o->AddComponent<cw::PathHolder>();
    path->points = {At(0, 0), At(0, 40), At(0, 80)};
    path->MarkChanged();
    auto* road = o->AddComponent<RoadMeshCreator>();
    road->roadWidth = 7.0f;
    road->thickness = 0.8f;
    road->layer = kGround;
    road->CreateTrack();
  }

  cw::SceneObject* PlaceAndCut(const char* item) {
    auto tmpl = cw::Assets::Load<cw::Template>(item);
    EXPECT_NE(tmpl, nullptr) << item;
    if (!tmpl) return nullptr;
    cw::SceneObject* o = tmpl->Instantiate(At(0, 40), Turn(), game->Owner());
    auto* cutter = o->GetComponent<PathCutter>();
    EXPECT_NE(cutter, nullptr);
    cw::SequenceHandle h = cutter->StartSequence(cutter->Cut());
    for (int i = 0; i < 120 && world->IsSequenceRunning(h.id); ++i) Frames(1);
    Frames(2);
    return o;
  }

  // The runner's ground test: a ray down from height 2, ground only above -1, against the layers the
  // shipped runner stands on.
  bool Ground(float x, float along) const {
    cw::RaycastHit hit;
    const cw::Vec3 p = At(x, along);
    return cw::Physics::Raycast({p.x, 2, p.z}, {0, -1, 0}, hit, 3.0f, RunnersGround(), false);
  }
  static cw::LayerMask RunnersGround() {
    auto runner = cw::Assets::Load<cw::Template>("Runner/Player");
    const PlayerScript* player = runner && runner->Root() ? runner->Root()->GetComponent<PlayerScript>() : nullptr;
    return player ? player->groundMask : cw::LayerMask::Of(kGround);
  }
  bool GapWalkable() const { return Ground(0, 38.6f) && Ground(0, 40.0f) && Ground(0, 41.4f); }
  bool GapOpen() const { return !Ground(0, 38.6f) && !Ground(0, 40.0f) && !Ground(0, 41.4f); }

  // The shipped runner walking the track from 10 units down it.
  PlayerScript* StartRunner() {
    auto runnerTemplate = cw::Assets::Load<cw::Template>("Runner/Player");
    EXPECT_NE(runnerTemplate, nullptr);
    if (!runnerTemplate) return nullptr;
    auto* runner = runnerTemplate->Instantiate(At(0, 10), Turn(), nullptr)->GetComponent<PlayerScript>();
    runner->Setup(game->Owner()->FindChild("Track")->GetComponent<cw::PathHolder>());
    Frames(1);
    runner->StartRunning();
    return runner;
  }

  GameManager* game = nullptr;
};

class GapWalkTest : public GapContentTest, public ::testing::WithParamInterface<bool> {};

// The same on stretches turned off the world's axes.
class GapHeadingTest : public GapContentTest, public ::testing::WithParamInterface<float> {
 protected:
  float Heading() const override { return GetParam(); }
};

}  // namespace

TEST_F(GapContentTest, ButtonsLayBothHalvesOfTheBridge) {
  cw::SceneObject* item = PlaceAndCut("Items/GapButtons");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(GapOpen());
  EXPECT_TRUE(Ground(0, 30.0f) && Ground(0, 50.0f));
  auto* s = item->GetComponent<GapButtonsScript>();
  s->ButtonRPushed();
  RunFor(1.2f);
  EXPECT_FALSE(GapWalkable());  // one half is down, the other still stands
  s->ButtonLPushed();
  RunFor(1.2f);
  EXPECT_TRUE(GapWalkable());
  EXPECT_EQ(game->currentScore, 10);
}

TEST_F(GapContentTest, ThrownLeverRaisesTheBridge) {
  cw::SceneObject* item = PlaceAndCut("Items/GapSlideLever");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(GapOpen());
  auto* s = item->GetComponent<GapSlideLeverScript>();
  cw::Vec3 p = s->lever->transform.LocalPosition();
  s->lever->transform.SetLocalPosition({-5.0f, p.y, p.z});
  Frames(1);
  EXPECT_TRUE(s->bridgeActivated);
  RunFor(1.0f);
  EXPECT_TRUE(GapWalkable());
  EXPECT_EQ(game->currentScore, 5);
}

TEST_F(GapContentTest, PlankPushedIntoTheMiddleSpansTheGap) {
  cw::SceneObject* item = PlaceAndCut("Items/GapPlank");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(GapOpen());
  cw::SceneObject* plank = item->FindChild("Plank");
  ASSERT_NE(plank, nullptr);
  EXPECT_NEAR(std::fabs(plank->transform.LocalPosition().x), 8.0f, 1e-3f);  // starts off to one side
  cw::Vec3 p = plank->transform.LocalPosition();
  plank->transform.SetLocalPosition({0.0f, p.y, p.z});
  RunFor(0.2f);
  EXPECT_TRUE(GapWalkable());
  EXPECT_EQ(game->currentScore, 5);
}

TEST_P(GapWalkTest, TheRunnerCrossesOnlyWhenTheHandStruckBothButtons) {
  cw::SceneObject* item = PlaceAndCut("Items/GapButtons");
  ASSERT_NE(item, nullptr);
  auto runnerTemplate = cw::Assets::Load<cw::Template>("Runner/Player");
  ASSERT_NE(runnerTemplate, nullptr);
  auto* runner = runnerTemplate->Instantiate(cw::Vec3(0, 0, 10), cw::kIdentity, nullptr)->GetComponent<PlayerScript>();
  ASSERT_NE(runner, nullptr);
  auto* track = game->Owner()->FindChild("Track")->GetComponent<cw::PathHolder>();
  runner->Setup(track);
  Frames(1);
  runner->StartRunning();
  InputController* hand = runner->inputController.Get();
  ASSERT_NE(hand, nullptr);
  auto* s = item->GetComponent<GapButtonsScript>();
  // Steer as a player would: right for the first button, then left for the second.
  for (int i = 0; i < 60 * 6 && runner->transform().Position().z < 48.0f; ++i) {
    cw::Vec3 p = hand->transform().LocalPosition();
    float x = GetParam() ? (s->IsPressed(true) ? -5.2f : 5.2f) : 0.0f;
    hand->transform().SetLocalPosition({x, p.y, p.z});
    Frames(1);
  }
  const bool steered = GetParam();
  EXPECT_EQ(s->IsPressed(true), steered);
  EXPECT_EQ(s->IsPressed(false), steered);
  RunFor(2.5f);
  EXPECT_EQ(runner->isDead, !steered);  // unsteered, he walks into the gap
}

INSTANTIATE_TEST_SUITE_P(SteeredOrNot, GapWalkTest, ::testing::Bool(),
                         cw::test::CaseName());

TEST_P(GapHeadingTest, TheHandPushesTheLeverToItsEndAndTheRunnerCrosses) {
  cw::SceneObject* item = PlaceAndCut("Items/GapSlideLever");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(GapOpen());
  PlayerScript* runner = StartRunner();
  ASSERT_NE(runner, nullptr);
  InputController* hand = runner->inputController.Get();
  auto* s = item->GetComponent<GapSlideLeverScript>();
  const cw::Vec3 leverStart = s->lever->transform.LocalPosition();
  const float leverAlong = Along(s->lever->transform.Position());
  float x = 3.5f;  // wait beside the lever, then sweep it to the left
  for (int i = 0; i < 60 * 6 && Along(runner->transform().Position()) < 48.0f; ++i) {
    if (Along(hand->transform().Position()) > leverAlong - 2.0f) x = std::max(-7.0f, x - 25.0f / 60.0f);
    cw::Vec3 p = hand->transform().LocalPosition();
    hand->transform().SetLocalPosition({x, p.y, p.z});
    Frames(1);
  }
  EXPECT_TRUE(s->bridgeActivated);
  const cw::Vec3 lever = s->lever->transform.LocalPosition();
  EXPECT_LE(lever.x, GapSlideLeverScript::kThrowLocalX);
  EXPECT_NEAR(lever.z, leverStart.z, 1e-3f);  // slid along its slot, not along the track
  RunFor(2.5f);
  EXPECT_FALSE(runner->isDead);
  EXPECT_GT(Along(runner->transform().Position()), 45.0f);
}

TEST_P(GapHeadingTest, TheHandPushesThePlankIntoTheMiddleAndTheRunnerCrosses) {
  cw::SceneObject* item = PlaceAndCut("Items/GapPlank");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(GapOpen());
  PlayerScript* runner = StartRunner();
  ASSERT_NE(runner, nullptr);
  InputController* hand = runner->inputController.Get();
  cw::SceneObject* plank = item->FindChild("Plank");
  const cw::Vec3 plankStart = plank->transform.LocalPosition();
  const float side = plankStart.x > 0.0f ? 1.0f : -1.0f;
  const float plankBack = Along(plank->transform.Position()) - 6.0f;
  // From outside the plank, push it in at 15 units a second, stop at 2.4 from the middle, then pull
  // back out of the runner's way: the plank stays where it was left.
  float x = side * 10.5f;
  for (int i = 0; i < 60 * 6 && Along(runner->transform().Position()) < 48.0f; ++i) {
    if (Along(hand->transform().Position()) > plankBack) x = side * std::max(2.4f, side * x - 15.0f / 60.0f);
    if (game->currentScore >= 5) x = side * 6.0f;
    cw::Vec3 p = hand->transform().LocalPosition();
    hand->transform().SetLocalPosition({x, p.y, p.z});
    Frames(1);
  }
  const cw::Vec3 at = plank->transform.LocalPosition();
  EXPECT_NEAR(at.x, 0.0f, 1e-3f);  // settled in the middle
  EXPECT_NEAR(at.z, plankStart.z, 1e-3f);
  EXPECT_EQ(game->currentScore, 5);
  RunFor(2.5f);
  EXPECT_FALSE(runner->isDead);
  EXPECT_GT(Along(runner->transform().Position()), 45.0f);
  EXPECT_NEAR(plank->transform.LocalPosition().x, 0.0f, 1e-3f);  // the runner walked over it, it stayed
}

INSTANTIATE_TEST_SUITE_P(Headings, GapHeadingTest, ::testing::Values(0.0f, 15.0f, 30.0f, 45.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                           return "Deg" + std::to_string(static_cast<int>(info.param));
                         });
