#include <gtest/gtest.h>

#include "end/EndPlatform.h"
#include "engine/core/Random.h"
#include "hand/InputController.h"
#include "runner/PlayerScript.h"
#include "tests/support/GameWorldTest.h"

namespace {

// The last stretch of a level as the builder leaves it (see tests/support/GameWorld.h), the shipped
// runner walking it.
class LevelEndTest : public cw::test::GameWorldTest {};

}  // namespace

TEST_F(LevelEndTest, FromTheFinishLineThroughTheVasesToTheCompleteScreen) {
  cw::Random::Seed(5);
  cw::test::EndStretch stretch;
  ASSERT_TRUE(stretch.Build(*world, true)) << "End/EndPlatform or Runner/Player did not load";
  GameManager* game = stretch.game;
  cw::SceneObject* platform = stretch.platform;
  PlayerScript* runner = stretch.runner;
  const int32_t level = game->currentLevel;
  runner->StartRunning();

  RunFor(6.0f);  // over the finish line and onto the vase track
  EXPECT_FALSE(runner->isDead);
  EXPECT_TRUE(runner->inputController->hitCheckers);
  EXPECT_EQ(runner->myPath.Get(), game->endPlatform->trackVases.Get());

  RunFor(30.0f);  // the vases, the "EndVases" trigger, the slide through the walls, the dance
  EXPECT_FALSE(runner->isDead);
  EXPECT_TRUE(runner->inputController->locked);
  EXPECT_EQ(runner->Owner()->Parent(), platform);
  EXPECT_GT(runner->Owner()->transform.LocalPosition().z, 370.0f);
  EXPECT_GE(game->endMultiplier, 1.0f);
  EXPECT_EQ(game->currentLevel, level + 1);
}
