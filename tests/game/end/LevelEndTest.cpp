#include <gtest/gtest.h>

#include "end/EndPlatform.h"
#include "engine/core/Random.h"
#include "engine/path/PathHolder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "hand/InputController.h"
#include "level/RoadMeshCreator.h"
#include "runner/PlayerScript.h"
#include "tests/game/end/EndFixture.h"

namespace {

// The last stretch of a level as the builder leaves it: a straight track with the shipped end platform
// 3 units before its end, and the shipped runner walking it.
class LevelEndTest : public endtest::EndWorld {};

}  // namespace

TEST_F(LevelEndTest, FromTheFinishLineThroughTheVasesToTheCompleteScreen) {
  cw::Random::Seed(5);
  GameManager* game = MakeGame();
  cw::SceneObject* trackObject = cw::SceneObject::Create("Track", game->Owner());
  auto* path = trackObject->AddComponent<cw::PathHolder>();
  path->points = {{0, 0, 0}, {0, 0, 30}, {0, 0, 60}};
  path->MarkChanged();
  auto* road = trackObject->AddComponent<RoadMeshCreator>();
  road->roadWidth = 7.0f;
  road->thickness = 0.8f;
  road->layer = 8;
  road->CreateTrack();

  auto platformTemplate = cw::Assets::Load<cw::Template>("End/EndPlatform");
  ASSERT_NE(platformTemplate, nullptr);
  const float e = path->Length() - 3.0f;
  cw::SceneObject* platform =
      platformTemplate->Instantiate(path->PointAtDistance(e), path->RotationAtDistance(e), game->Owner());
  game->endPlatform = platform->GetComponent<EndPlatform>();

  auto runnerTemplate = cw::Assets::Load<cw::Template>("Runner/Player");
  ASSERT_NE(runnerTemplate, nullptr);
  auto* runner = runnerTemplate->Instantiate(cw::Vec3(0, 0, 20), cw::kIdentity, nullptr)->GetComponent<PlayerScript>();
  runner->Setup(path);
  Frames(1);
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
