/*
 * Loads the game's real main scene and checks that its objects are wired together, first as
 * instantiated and then after start-up has built a level. The fixture adds the source tree's
 * content root to the base set-up, so the asset names in the scene resolve to real files. The
 * references are read before a frame has run; the second half then runs the world for 1.5 seconds
 * and looks at the runner and the camera rig.
 */
#include <gtest/gtest.h>

#include "engine/scene/Template.h"
#include "level/ItemKinds.h"
#include "level/LevelCreator.h"
#include "tests/game/flow/FlowFixture.h"

using namespace flowtest;

namespace {
class MainSceneTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // Set after the base set-up, so this root is in force whatever root the base chose.
    cw::Assets::SetRoot(CW_SOURCE_DIR "/content");
  }
};
}  // namespace

TEST_F(MainSceneTest, TheSceneWiresTheGameAndBuildsTheFirstLevelUnderTheCameraRig) {
  auto scene = cw::Assets::Load<cw::SceneAsset>("Scenes/Main");
  ASSERT_NE(scene, nullptr);
  scene->Instantiate();

  GameManager* game = GameManager::instance;
  ASSERT_NE(game, nullptr);
  ASSERT_NE(UIManager::instance, nullptr);
  EXPECT_EQ(game->levelNames.size(), 12u);
  EXPECT_EQ(game->levelNames.front(), "Level01");
  EXPECT_EQ(game->levelNames.back(), "Level12");
  EXPECT_EQ(game->tutorialLevelName, "Tutorial");
  EXPECT_NE(game->plusOnePrefab, nullptr);
  EXPECT_NE(game->groundMaterial, nullptr);

  LevelCreator* creator = game->levelCreator.Get();
  ASSERT_NE(creator, nullptr);
  EXPECT_EQ(creator->Owner(), game->Owner());
  // The templates come from the item kinds table the scene names: one for every kind that places
  // something, none for Empty.
  ASSERT_NE(creator->itemKinds, nullptr);
  EXPECT_EQ(creator->itemKinds->assetPath, ItemKinds::kShippedPath);
  // The loop below indexes the list by kind number, so a wrong size has to stop the test first.
  ASSERT_EQ(creator->trackItemPrefabs.size(), static_cast<size_t>(creator->itemKinds->NumberEnd()));
  for (const ItemKind& kind : creator->itemKinds->All()) {
    EXPECT_EQ(creator->trackItemPrefabs[static_cast<size_t>(kind.number)], kind.prefab) << kind.name;
    EXPECT_EQ(kind.prefab == nullptr, kind.role == ItemKind::Role::None) << kind.name;
  }
  EXPECT_EQ(creator->trackItemPrefabs[static_cast<size_t>(LevelDefiner::PrefabType::Empty)], nullptr);
  EXPECT_GE(creator->levelColors.size(), 5u);
  EXPECT_NE(creator->playerPrefab, nullptr);

  CameraManager* rig = game->cameraManager.Get();
  ASSERT_NE(rig, nullptr);
  ASSERT_NE(rig->TheCam(), nullptr);
  // Before a level exists the rig stands at the scene's root; the build later moves it under the
  // runner.
  EXPECT_EQ(rig->Owner()->Parent(), nullptr);

  // Start-up builds level 1; once done the rig rides under the new runner at its starting offset.
  world->RunFor(1.5f);
  EXPECT_FALSE(creator->IsBuilding());
  ASSERT_NE(game->playerScript.Get(), nullptr);
  EXPECT_EQ(rig->Owner()->Parent(), game->playerScript->Owner());
  EXPECT_NEAR(glm::distance(rig->transform().LocalPosition(), rig->OgPos()), 0.0f, 1e-3f);
  // This list holds the names that had no definition, so empty means the first level was found.
  EXPECT_TRUE(RequestedLevels().empty());
  EXPECT_FALSE(game->gameStarted);
}
