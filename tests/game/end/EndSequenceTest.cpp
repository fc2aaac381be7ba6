/*
 * Plays the end of a level from the clench of the hand to the completed level, and checks the
 * parts it is made of. The slide's length and time are tested as plain arithmetic first. The
 * fixture then sets up a game, a bare platform and the shipped runner, and StartEndVasesRoutine on
 * the runner's hand starts the sequence. RunFor counts real seconds, so while the clock runs at
 * half speed only half of them pass in the game. The remaining tests cover the breaking of vases
 * and of the multiplier walls.
 */
#include <gtest/gtest.h>

#include "end/EndPlatform.h"
#include "end/EndSlide.h"
#include "end/EndVase.h"
#include "end/MultiplierBlock.h"
#include "engine/render/WorldText.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/path/PathHolder.h"  // EndPlatform.h holds its vase track through a Ref
#include "engine/fracture/Fracturable.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "hand/InputController.h"
#include "runner/PlayerScript.h"
#include "tests/support/GameWorldTest.h"

namespace {

class EndSequenceTest : public cw::test::GameWorldTest {
 protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    game = MakeGame();
    cw::SceneObject* platformObject = cw::SceneObject::Create("Platform", game->Owner());
    // The platform is at z = 100 and the runner at 300, which gives the 200 of local distance the
    // slide starts from.
    platformObject->transform.SetPosition({0, 0, 100});
    game->endPlatform = platformObject->AddComponent<EndPlatform>();
    auto runnerTemplate = cw::Assets::Load<cw::Template>("Runner/Player");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use `runner` and
    // `hand` without checking them again.
    ASSERT_NE(runnerTemplate, nullptr);
    runner = runnerTemplate->Instantiate(cw::Vec3(0, 0, 300), cw::kIdentity, nullptr)->GetComponent<PlayerScript>();
    ASSERT_NE(runner, nullptr);
    hand = runner->Owner()->GetComponentInChildren<InputController>();
    ASSERT_NE(hand, nullptr);
    Frames(1);
    // Read after the first frame, so a later `level + 1` measures only what the end sequence did.
    level = game->currentLevel;
  }

  GameManager* game = nullptr;
  PlayerScript* runner = nullptr;
  InputController* hand = nullptr;
  int32_t level = 0;
};

}  // namespace

TEST(EndSlide, SlideLengthAndTimeFollowTheSideBar) {
  struct Case {
    float fill, endZ, time;
  };
  // The end position is linear in the fill, from 370.2222 when empty to 634.6666 when full: 0.512
  // gives 370.2222 + 0.512 x 264.4444 = 505.6177. The time is 0.0075 s for each unit of that
  // position, so 505.6177 takes 3.7921 s. A fill of 1.6 is held at 1.
  const Case cases[] = {
      {0.0f, 370.2222f, 2.7767f},    // no vase broken
      {0.512f, 505.6177f, 3.7921f},  // 16 vases
      {1.0f, 634.6666f, 4.76f},      // a full bar
      {1.6f, 634.6666f, 4.76f},      // the bar never reads past full
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(EndSlide::EndZ(c.fill), c.endZ, 1e-3f) << c.fill;
    EXPECT_NEAR(EndSlide::SlideTime(EndSlide::EndZ(c.fill)), c.time, 1e-3f) << c.fill;
  }
}

TEST(EndSlide, ThreeGesturesPeaceAndRockOnShareARotation) {
  // The state names are C strings, so STREQ compares their text and not their addresses.
  EXPECT_STREQ(EndSlide::GestureFor(0).state, "ThumbUp");
  EXPECT_EQ(EndSlide::GestureFor(0).rotation, cw::Vec3(-90, -85, 0));
  EXPECT_STREQ(EndSlide::GestureFor(1).state, "Peace");
  EXPECT_STREQ(EndSlide::GestureFor(2).state, "RockOn");
  EXPECT_EQ(EndSlide::GestureFor(1).rotation, cw::Vec3(180, -15, -85));
  EXPECT_EQ(EndSlide::GestureFor(2).rotation, EndSlide::GestureFor(1).rotation);
}

TEST_F(EndSequenceTest, ClenchAtHalfSpeedThenSlideDanceAndComplete) {
  hand->StartEndVasesRoutine();
  EXPECT_FLOAT_EQ(cw::Time::timeScale(), 0.5f);
  EXPECT_TRUE(hand->locked);

  // 0.635 s of game time at half speed: 1.27 s of real time.
  RunFor(1.25f);
  EXPECT_FLOAT_EQ(cw::Time::timeScale(), 0.5f);
  // The first 1.25 s are 0.625 s of game time, just short of the 0.635 needed. These 0.05 s bring
  // the real time to 1.30 s, past 1.27, and the clock must be back at full speed.
  RunFor(0.05f);
  EXPECT_FLOAT_EQ(cw::Time::timeScale(), 1.0f);
  EXPECT_TRUE(hand->smokePuff->ActiveSelf());

  RunFor(0.25f);  // the launch
  EXPECT_NEAR(hand->transform().LocalPosition().z, 6.0f, 1e-3f);  // clenched at (0, 6, 6)
  // The runner is now a child of the platform, so his local z from here on is the distance along
  // it. He has also let go of his path, which would otherwise compete with the slide for his
  // position.
  EXPECT_EQ(runner->Owner()->Parent(), game->endPlatform->Owner());
  EXPECT_FALSE(runner->myPath);
  EXPECT_NEAR(hand->endZMovement, 370.2222f, 1e-3f);  // no side bar: an empty fill
  EXPECT_NEAR(hand->startZMovement, 200.0f, 1e-3f);   // the runner stood 200 ahead of the platform
  EXPECT_TRUE(runner->fireTrail->ActiveSelf());
  EXPECT_NEAR(runner->speed, 0.0f, 1e-4f);

  RunFor(2.8f);  // the slide, 2.78 s
  EXPECT_NEAR(runner->Owner()->transform.LocalPosition().z, 370.2222f, 1e-2f);
  EXPECT_FALSE(runner->fireTrail->ActiveSelf());
  EXPECT_FALSE(runner->speedStreaks->ActiveSelf());
  // Together with the check after the dance, this fixes the order: the level advances only after
  // the slide has ended.
  EXPECT_EQ(game->currentLevel, level);  // not yet complete

  RunFor(1.4f);  // settle, dance
  EXPECT_EQ(runner->characterAnim->Owner()->Parent(), runner->Owner());
  EXPECT_EQ(game->currentLevel, level + 1);  // ShowLevelComplete advanced and saved the level
  EXPECT_TRUE(runner->confetti1->ActiveSelf());
  EXPECT_FLOAT_EQ(cw::Time::timeScale(), 1.0f);
}

TEST_F(EndSequenceTest, ClockReturnsToNormalSpeedWhenTheHandGoesMidway) {
  hand->StartEndVasesRoutine();
  // Half a real second is 0.25 s of game time, well inside the clench, so the clock is still
  // slowed when the runner goes.
  RunFor(0.5f);
  ASSERT_FLOAT_EQ(cw::Time::timeScale(), 0.5f);
  // The hand is part of the runner's tree and is destroyed with him. The time scale is global, so
  // it would stay at half speed if nothing restored it.
  cw::SceneObject::Destroy(runner->Owner());
  Frames(1);
  EXPECT_FLOAT_EQ(cw::Time::timeScale(), 1.0f);
}

TEST_F(EndSequenceTest, AVaseBreaksOnceIntoPiecesAndSparkles) {
  auto vaseTemplate = cw::Assets::Load<cw::Template>("End/Vase");
  ASSERT_NE(vaseTemplate, nullptr);
  cw::SceneObject* vase = vaseTemplate->Instantiate(cw::Vec3(0, 0, 20), cw::kIdentity, game->Owner());
  auto* endVase = vase->GetComponent<EndVase>();
  ASSERT_NE(endVase, nullptr);
  Frames(1);
  cw::SceneObject* body = vase->FindChild("Body");
  ASSERT_NE(body, nullptr);
  // No frame is run between this call and the checks, so a lone vase must come apart within the
  // call itself.
  endVase->BreakVase();
  EXPECT_FALSE(body->ActiveInHierarchy());
  EXPECT_TRUE(endVase->pickupParticles->ActiveInHierarchy());
  auto* fracture = body->GetComponent<cw::Fracturable>();
  ASSERT_NE(fracture, nullptr);
  EXPECT_TRUE(fracture->IsBroken());
  ASSERT_NE(fracture->PiecesRoot(), nullptr);
  // The body is inactive by now, so the pieces can be active in the hierarchy only if they don't
  // hang under it.
  EXPECT_TRUE(fracture->PiecesRoot()->ActiveInHierarchy());
  EXPECT_GT(fracture->PiecesRoot()->Children().size(), 1u);
  endVase->BreakVase();  // nothing more happens
  EXPECT_TRUE(endVase->IsBroken());
}

// A sweep through a cluster: every vase struck counts as broken at once, and their pieces come out one
// vase a frame, in the order they were struck.
TEST_F(EndSequenceTest, VasesStruckInOneFrameBurstOneAFrame) {
  auto vaseTemplate = cw::Assets::Load<cw::Template>("End/Vase");
  ASSERT_NE(vaseTemplate, nullptr);
  std::vector<EndVase*> vases;
  for (int i = 0; i < 3; ++i) {
    cw::SceneObject* vase = vaseTemplate->Instantiate(cw::Vec3(4.0f * i, 0, 20), cw::kIdentity, game->Owner());
    vases.push_back(vase->GetComponent<EndVase>());
    ASSERT_NE(vases.back(), nullptr);
  }
  Frames(1);
  // True only when the whole change is done: the body is fractured and hidden, and both the pieces
  // and the sparkles are showing.
  const auto piecesOut = [](const EndVase* v) {
    const auto* f = v->Owner()->FindChild("Body")->GetComponent<cw::Fracturable>();
    return f->IsBroken() && f->PiecesRoot() && f->PiecesRoot()->ActiveInHierarchy() &&
           !v->Owner()->FindChild("Body")->ActiveInHierarchy() && v->pickupParticles->ActiveInHierarchy();
  };
  // The three are struck with no frame in between. IsBroken is true for each at once, while
  // IsShattered follows when the pieces come out: the first vase in the call, the second after one
  // frame, the third after two.
  for (EndVase* v : vases) v->BreakVase();
  for (EndVase* v : vases) EXPECT_TRUE(v->IsBroken());
  EXPECT_TRUE(piecesOut(vases[0]));
  EXPECT_FALSE(vases[1]->IsShattered());
  EXPECT_FALSE(vases[2]->IsShattered());
  EXPECT_TRUE(vases[1]->Owner()->FindChild("Body")->ActiveInHierarchy());  // still standing, a frame late
  Frames(1);
  EXPECT_TRUE(piecesOut(vases[1]));
  EXPECT_FALSE(vases[2]->IsShattered());
  Frames(1);
  EXPECT_TRUE(piecesOut(vases[2]));
}

TEST_F(EndSequenceTest, TheSlideBreaksTheWallsItReachesAndTheLastOneSetsTheMultiplier) {
  auto platformTemplate = cw::Assets::Load<cw::Template>("End/EndPlatform");
  ASSERT_NE(platformTemplate, nullptr);
  cw::SceneObject* platform = platformTemplate->Instantiate(cw::Vec3(0.0f), cw::kIdentity, game->Owner());
  // The shipped platform, standing at the origin, takes the place of the fixture's bare one, which
  // has no blocks.
  game->endPlatform = platform->GetComponent<EndPlatform>();
  runner->transform().SetPosition({0, 0, 205});
  Frames(2);
  std::vector<MultiplierBlock*> blocks = platform->GetComponentsInChildren<MultiplierBlock>();
  ASSERT_EQ(blocks.size(), 91u);

  hand->StartEndVasesRoutine();
  // Long enough for the clench, the launch, the slide and the dance, which the timed test above
  // gets through in under 6 s.
  RunFor(7.0f);
  // An empty bar slides the runner to 370.2; the clenched hand 6 ahead of him reaches the tenth wall.
  EXPECT_NEAR(game->endMultiplier, 1.9f, 1e-5f);
  for (size_t i = 0; i < blocks.size(); ++i) {
    // A wall counts as broken when the object of its label is no longer active. Walls 0 to 9 must
    // be broken and 10 to 12 must stand; the loop stops there. Wall 9 carries (10 + 9) x 0.1 =
    // 1.9, the multiplier expected above.
    bool broken = !blocks[i]->wallLabel->Owner()->ActiveInHierarchy();
    EXPECT_EQ(broken, i <= 9) << "block " << i;
    if (i > 12) break;
  }
}
