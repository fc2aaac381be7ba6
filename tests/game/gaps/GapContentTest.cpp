/*
 * Tests the three gap items at two depths. The direct tests place an item, wait for its cut, work
 * the switch or move the plank from code and probe the road with downward rays. The others send
 * the real runner along the track while the loop moves his hand each frame, so the hand's contacts
 * have to do the work, and then look at whether he died. Both kinds rely on the fixture's track
 * existing before an item is placed, and on the cut being over before anything is measured.
 */
#include <gtest/gtest.h>

#include "engine/path/PathHolder.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "level/RoadMeshCreator.h"
#include "obstacles/GapButtonsScript.h"
#include "obstacles/GapSlideLeverScript.h"
#include "obstacles/PathCutter.h"
#include "hand/InputController.h"
#include "runner/PlayerScript.h"
#include "tests/game/end/EndFixture.h"

namespace {

// The road is built on this layer and the ground rays look at it alone, so the two must stay the
// same.
constexpr int kGround = 8;

// The shipped gap items on a straight track as wide and thick as the level tracks: each one cuts its
// gap, and its switch (or plank) makes the gap walkable again.
class GapContentTest : public endtest::EndWorld {
 protected:
  // The track hangs under the game's object by the name "Track", which the runner tests use to
  // find it again. It runs from z = 0 to 80, so an item at z = 40 has road on both sides.
  void SetUp() override {
    EndWorld::SetUp();
    game = MakeGame();
    cw::SceneObject* o = cw::SceneObject::Create("Track", game->Owner());
    auto* path = o->AddComponent<cw::PathHolder>();
    path->points = {{0, 0, 0}, {0, 0, 40}, {0, 0, 80}};
    path->MarkChanged();
    auto* road = o->AddComponent<RoadMeshCreator>();
    road->roadWidth = 7.0f;
    road->thickness = 0.8f;
    road->layer = kGround;
    road->CreateTrack();
  }

  // Uses EXPECT and a null return because ASSERT cannot be used in a function that returns a
  // value; callers assert on the result. The wait stops after 120 frames, so a cut that never
  // finishes cannot hang the test.
  cw::SceneObject* PlaceAndCut(const char* item) {
    auto tmpl = cw::Assets::Load<cw::Template>(item);
    EXPECT_NE(tmpl, nullptr) << item;
    if (!tmpl) return nullptr;
    cw::SceneObject* o = tmpl->Instantiate(cw::Vec3(0, 0, 40), cw::kIdentity, game->Owner());
    auto* cutter = o->GetComponent<PathCutter>();
    EXPECT_NE(cutter, nullptr);
    cw::SequenceHandle h = cutter->StartSequence(cutter->Cut());
    for (int i = 0; i < 120 && world->IsSequenceRunning(h.id); ++i) Frames(1);
    Frames(2);
    return o;
  }

  // The runner's ground test: a ray down from height 2, ground only above -1.
  static bool Ground(float x, float z) {
    cw::RaycastHit hit;
    return cw::Physics::Raycast({x, 2, z}, {0, -1, 0}, hit, 3.0f, cw::LayerMask::Of(kGround), false);
  }
  // Samples the middle line at the item's centre and 1.4 to either side of it.
  static bool GapWalkable() { return Ground(0, 38.6f) && Ground(0, 40.0f) && Ground(0, 41.4f); }
  // Not the opposite of GapWalkable: with ground under only some of the three points, both are
  // false.
  static bool GapOpen() { return !Ground(0, 38.6f) && !Ground(0, 40.0f) && !Ground(0, 41.4f); }

  GameManager* game = nullptr;
};

// The parameter says whether the hand is steered to the buttons or left in the middle.
class GapWalkTest : public GapContentTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

TEST_F(GapContentTest, ButtonsLayBothHalvesOfTheBridge) {
  cw::SceneObject* item = PlaceAndCut("Items/GapButtons");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(GapOpen());
  // Ten units before and after the item the road must have survived the cut.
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
  // Only x changes, as the lever slides sideways; the frame after it lets the script notice the
  // new position.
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
  // Starts 30 units before the item, leaving the hand time to reach it first.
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
    // Aims at the right button until it reports pressed, then at the left one. Unsteered, x stays
    // 0 and neither may be pressed.
    float x = GetParam() ? (s->IsPressed(true) ? -5.2f : 5.2f) : 0.0f;
    hand->transform().SetLocalPosition({x, p.y, p.z});
    Frames(1);
  }
  const bool steered = GetParam();
  EXPECT_EQ(s->IsPressed(true), steered);
  EXPECT_EQ(s->IsPressed(false), steered);
  // Time for the runner to fall and be counted dead, or to show that he got across.
  RunFor(2.5f);
  EXPECT_EQ(runner->isDead, !steered);  // unsteered, he walks into the gap
}

INSTANTIATE_TEST_SUITE_P(SteeredOrNot, GapWalkTest, ::testing::Bool());

TEST_F(GapContentTest, TheHandPushesTheLeverToItsEndAndTheRunnerCrosses) {
  cw::SceneObject* item = PlaceAndCut("Items/GapSlideLever");
  ASSERT_NE(item, nullptr);
  auto runnerTemplate = cw::Assets::Load<cw::Template>("Runner/Player");
  auto* runner = runnerTemplate->Instantiate(cw::Vec3(0, 0, 10), cw::kIdentity, nullptr)->GetComponent<PlayerScript>();
  runner->Setup(game->Owner()->FindChild("Track")->GetComponent<cw::PathHolder>());
  Frames(1);
  runner->StartRunning();
  InputController* hand = runner->inputController.Get();
  auto* s = item->GetComponent<GapSlideLeverScript>();
  const float leverZ = s->lever->transform.Position().z;
  float x = 3.5f;  // wait beside the lever, then sweep it to the left
  for (int i = 0; i < 60 * 6 && runner->transform().Position().z < 48.0f; ++i) {
    // The sweep starts 2 units before the lever and moves 25 / 60, about 0.42, a frame: from 3.5
    // to the stop at -7 takes 26 frames.
    if (hand->transform().Position().z > leverZ - 2.0f) x = std::max(-7.0f, x - 25.0f / 60.0f);
    cw::Vec3 p = hand->transform().LocalPosition();
    hand->transform().SetLocalPosition({x, p.y, p.z});
    Frames(1);
  }
  EXPECT_TRUE(s->bridgeActivated);
  EXPECT_LE(s->lever->transform.LocalPosition().x, GapSlideLeverScript::kThrowLocalX);
  RunFor(2.5f);
  EXPECT_FALSE(runner->isDead);
}

TEST_F(GapContentTest, TheHandPushesThePlankIntoTheMiddleAndTheRunnerCrosses) {
  cw::SceneObject* item = PlaceAndCut("Items/GapPlank");
  ASSERT_NE(item, nullptr);
  auto runnerTemplate = cw::Assets::Load<cw::Template>("Runner/Player");
  auto* runner = runnerTemplate->Instantiate(cw::Vec3(0, 0, 10), cw::kIdentity, nullptr)->GetComponent<PlayerScript>();
  runner->Setup(game->Owner()->FindChild("Track")->GetComponent<cw::PathHolder>());
  Frames(1);
  runner->StartRunning();
  InputController* hand = runner->inputController.Get();
  cw::SceneObject* plank = item->FindChild("Plank");
  // The plank may start on either side, so the push is worked out as a distance from the middle
  // and mirrored by this sign.
  const float side = plank->transform.LocalPosition().x > 0.0f ? 1.0f : -1.0f;
  const float plankBack = plank->transform.Position().z - 6.0f;
  // From outside the plank, push it in at 15 units a second and hold it where it stands in the middle.
  float x = side * 10.5f;
  for (int i = 0; i < 60 * 6 && runner->transform().Position().z < 48.0f; ++i) {
    // With side = -1, x = -10.5 becomes 10.5, loses 0.25 and goes back as -10.25. The floor of 2.4
    // is reached after 33 frames and keeps the hand from pushing the plank out past the middle.
    if (hand->transform().Position().z > plankBack) x = side * std::max(2.4f, side * x - 15.0f / 60.0f);
    cw::Vec3 p = hand->transform().LocalPosition();
    hand->transform().SetLocalPosition({x, p.y, p.z});
    Frames(1);
  }
  EXPECT_LE(std::fabs(plank->transform.LocalPosition().x), 1.25f);
  EXPECT_EQ(game->currentScore, 5);
  RunFor(2.5f);
  EXPECT_FALSE(runner->isDead);
}
