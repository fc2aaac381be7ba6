#include <gtest/gtest.h>

#include "engine/scene/Template.h"
#include "level/ItemKinds.h"
#include "level/LevelCreator.h"
#include "tests/game/game/FlowFixture.h"
#include "tests/support/ContentScope.h"

using namespace flowtest;

namespace {
class MainSceneTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    cw::Assets::SetRoot(cw::test::ShippedContent());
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
  // The list is whatever the content says; each name in it (and the tutorial) is a level that loads.
  ASSERT_FALSE(game->levelNames.empty());
  for (const std::string& name : game->levelNames) EXPECT_NE(LevelDefiner::Find(name), nullptr) << name;
  ASSERT_FALSE(game->tutorialLevelName.empty());
  EXPECT_NE(LevelDefiner::Find(game->tutorialLevelName), nullptr) << game->tutorialLevelName;
  EXPECT_NE(game->plusOnePrefab, nullptr);
  EXPECT_NE(game->groundMaterial, nullptr);

  LevelCreator* creator = game->levelCreator.Get();
  ASSERT_NE(creator, nullptr);
  EXPECT_EQ(creator->Owner(), game->Owner());
  // The templates come from the item kinds table the scene names: one for every kind that places
  // something, none for Empty.
  ASSERT_NE(creator->itemKinds, nullptr);
  EXPECT_EQ(creator->itemKinds->assetPath, ItemKinds::kShippedPath);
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
  EXPECT_EQ(rig->Owner()->Parent(), nullptr);

  // Start-up builds the first level in the list; once done the rig rides under the new runner at its
  // starting offset. However long the build takes, it ends (a frame cap stands in for "never").
  world->Frame(kDt);  // the game controller starts the build before its first frame
  EXPECT_TRUE(creator->IsBuilding());
  for (int i = 0; i < 60 * 60 && creator->IsBuilding(); ++i) world->Frame(kDt);
  ASSERT_FALSE(creator->IsBuilding());
  const auto ready = TraceEvents("level_ready");
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0].value("name", ""), game->levelNames.front());
  ASSERT_NE(game->playerScript.Get(), nullptr);
  EXPECT_EQ(rig->Owner()->Parent(), game->playerScript->Owner());
  EXPECT_NEAR(glm::distance(rig->transform().LocalPosition(), rig->OgPos()), 0.0f, 1e-3f);
  EXPECT_TRUE(RequestedLevels().empty());
  EXPECT_FALSE(game->gameStarted);
}
