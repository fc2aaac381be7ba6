// "Scenes/TestFinish" (in tests/content) is the shipped scene playing the short finish level first (for scripted runs of
// the level end in the app). It is written as an override of the shipped scene, so it stays the shipped
// scene in every other respect; the scene loader's base and override rules are checked here too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ContentErrors.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "game/CameraManager.h"
#include "game/GameManager.h"
#include "level/LevelCreator.h"
#include "tests/game/ContentEdits.h"
#include "tests/game/ShippedLevels.h"
#include "tests/support/ContentScope.h"
#include "tests/support/ScratchDir.h"

namespace {

// Reads the raw JSON of a scene straight from the test content directory, past the scene loader,
// so it can serve as an independent expectation. Exceptions are turned off: a missing or malformed
// file gives a discarded value, which is not an object.
nlohmann::json ReadScene(const std::string& name) {
  std::ifstream in(std::string(CW_TEST_CONTENT_DIR) + "/Scenes/" + name + ".json");
  return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace

TEST(TestFinishSceneTest, OverridesOnlyTheGameControllersLevelsOfTheShippedScene) {
  nlohmann::json test = ReadScene("TestFinish");
  ASSERT_TRUE(test.is_object());
  EXPECT_EQ(test.value("base", ""), "Scenes/Main");
  EXPECT_FALSE(test.contains("objects")) << "a copy of the shipped scene would drift from it";
  // The JSON is not const, so a missing "overrides" key would be added here as null, whose size is
  // 0. The assertion then stops the test before element 0 is read.
  ASSERT_EQ(test["overrides"].size(), 1u);
  const nlohmann::json& o = test["overrides"][0];
  EXPECT_EQ(o["object"], "GameController");
  EXPECT_EQ(o["component"], "GameManager");
  // This only limits which fields may be set. Whether each of the three has the right value is
  // checked on the live component below.
  for (auto it = o["fields"].begin(); it != o["fields"].end(); ++it) {
    EXPECT_TRUE(it.key() == "overrideLevel" || it.key() == "gameLevel" || it.key() == "levelNames") << it.key();
  }

  // Loaded, it is the shipped scene with the finish level first.
  cw::test::ContentScope content(cw::test::TestContent());
  cw::World world;
  auto scene = cw::Assets::Load<cw::SceneAsset>("Scenes/TestFinish");
  ASSERT_NE(scene, nullptr);
  // Counted before Scenes/Main is loaded on its own, so an error from that second load cannot be
  // mistaken for one of the override scene.
  EXPECT_EQ(cw::ContentErrors::Count(), 0u);
  auto shipped = cw::Assets::Load<cw::SceneAsset>("Scenes/Main");
  ASSERT_NE(shipped, nullptr);
  const auto roots = scene->Instantiate();
  // Read after Instantiate, because the manager must come from the scene's own objects.
  // Scenes/Main is loaded but not instantiated, so it cannot supply the instance.
  GameManager* game = GameManager::instance;
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(game->levelNames.size(), 2u);
  EXPECT_EQ(game->levelNames[0], "TestFinish");
  const gametest::ShippedLevels played = gametest::ReadShippedLevels();
  // The second name is looked up in the shipped list instead of being spelled out, so the shipped
  // levels can change order without breaking the test.
  EXPECT_NE(std::find(played.names.begin(), played.names.end(), game->levelNames[1]), played.names.end())
      << game->levelNames[1] << ": Next goes on to a level the game plays";
  EXPECT_TRUE(game->overrideLevel) << "a saved level number must not skip the finish level";
  EXPECT_EQ(game->gameLevel, 1);
  // The tutorial name and the two references below are not among the fields the override may set,
  // so they show that base values survive beside overridden ones.
  EXPECT_EQ(game->tutorialLevelName, played.tutorial);
  EXPECT_NE(game->levelCreator.Get(), nullptr);
  EXPECT_NE(game->cameraManager.Get(), nullptr);
  size_t shippedRoots = 0;
  {
    nlohmann::json main = ReadScene("Main");
    shippedRoots = main["objects"].size();
  }
  // Counting the roots in the raw base file shows that the override neither adds nor drops a root
  // object.
  EXPECT_EQ(roots.size(), shippedRoots);
  // The roots are destroyed and one frame is run while the world and the content scope still
  // exist, so work that Destroy leaves for the next frame is done before either goes away.
  for (cw::SceneObject* r : roots) cw::SceneObject::Destroy(r);
  world.Frame(1.0f / 60.0f);
}

// The override names its object by id and its component by type and replaces whole fields, so
// reordering the base's objects, the game controller's components or the base's level list changes
// nothing it sets, and everything else still comes from the base.
TEST(TestFinishSceneTest, TheOverrideHoldsWhenTheBasesListsAreReordered) {
  // Declared before the content scope that points into it, so the directory outlives that scope.
  cw::test::ScratchDir dir;
  const nlohmann::json base =
      gametest::CopyWithOneFileChanged(CW_TEST_CONTENT_DIR, dir.path, "Scenes/Main", [](nlohmann::json& j) {
        auto& objects = j["objects"];
        std::reverse(objects.begin(), objects.end());
        for (auto& o : objects) {
          // An override that found its component by position would now reach a different one.
          if (o.contains("components")) std::reverse(o["components"].begin(), o["components"].end());
        }
        gametest::ForEachComponent(
            j, "GameManager", [](nlohmann::json& f) { std::reverse(f["levelNames"].begin(), f["levelNames"].end()); });
      });
  // The copy really is reordered where the override reaches in.
  const nlohmann::json* controller = nullptr;
  size_t controllerAt = 0;
  for (size_t i = 0; i < base["objects"].size(); ++i) {
    // The index is assigned inside the subscript, so the pointer and controllerAt always describe
    // the same object. The pointer stays valid because base is const and never resized.
    if (base["objects"][i].value("id", "") == "GameController") controller = &base["objects"][controllerAt = i];
  }
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(controllerAt, 0u) << "the game controller must have moved from the front";
  // Reversing a list of one changes nothing, so with a single component the test would pass
  // without proving anything.
  ASSERT_GE((*controller)["components"].size(), 2u);
  ASSERT_NE((*controller)["components"][0].value("type", ""), "GameManager") << "its GameManager must have moved";
  nlohmann::json baseFields;
  for (const auto& c : (*controller)["components"]) {
    if (c.value("type", "") == "GameManager") baseFields = c["fields"];
  }
  const nlohmann::json overridden = ReadScene("TestFinish")["overrides"][0]["fields"];
  // If both lists were equal, the levelNames check below could not tell an applied override from
  // an ignored one.
  ASSERT_NE(baseFields["levelNames"], overridden["levelNames"]);

  cw::test::ContentScope content(dir.path.string());
  cw::World world;
  auto scene = cw::Assets::Load<cw::SceneAsset>("Scenes/TestFinish");
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(cw::ContentErrors::Count(), 0u);
  const auto roots = scene->Instantiate();
  ASSERT_EQ(roots.size(), base["objects"].size());
  // Roots are expected in the order of the reversed base, so root i is compared with base object
  // i. An object without a name counts as an empty one.
  for (size_t i = 0; i < roots.size(); ++i) EXPECT_EQ(roots[i]->name, base["objects"][i].value("name", "")) << i;
  GameManager* game = GameManager::instance;
  ASSERT_NE(game, nullptr);
  // The list is replaced as a whole, not merged: names that only the base has must not show up
  // behind the override's.
  EXPECT_EQ(game->levelNames, overridden["levelNames"].get<std::vector<std::string>>());
  EXPECT_EQ(game->overrideLevel, overridden["overrideLevel"].get<bool>());
  EXPECT_EQ(game->gameLevel, overridden["gameLevel"].get<int>());
  EXPECT_EQ(game->tutorialLevelName, baseFields["tutorialLevelName"].get<std::string>());
  EXPECT_FLOAT_EQ(game->moveSpeed, baseFields["moveSpeed"].get<float>());
  ASSERT_NE(game->plusOnePrefab, nullptr);
  // The field is a path in the JSON but a loaded template on the component, so the template's own
  // asset path is compared.
  EXPECT_EQ(game->plusOnePrefab->assetPath, baseFields["plusOnePrefab"].get<std::string>());
  EXPECT_NE(game->levelCreator.Get(), nullptr) << "the other components of the object are the base's";
  EXPECT_NE(game->cameraManager.Get(), nullptr);
  for (cw::SceneObject* r : roots) cw::SceneObject::Destroy(r);
  world.Frame(1.0f / 60.0f);
}

namespace {
void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}
// Matches the field name exactly but ignores the file, so an error from any load so far in the
// test counts.
bool Reported(const std::string& field) {
  for (const auto& e : cw::ContentErrors::All()) {
    if (e.field == field) return true;
  }
  return false;
}
}  // namespace

TEST(TestFinishSceneTest, FaultyBasesAndOverridesAreReported) {
  cw::test::ScratchDir dir;
  cw::test::ContentScope content(dir.path.string());
  cw::World world;
  Write(dir.path / "Scenes/Base.json", R"({"kind": "scene", "objects": [
      {"name": "A", "id": "A", "components": [{"type": "SceneLook", "fields": {"fogStart": 10}}]}]})");
  Write(dir.path / "Scenes/NoBase.json", R"({"kind": "scene", "base": "Scenes/Missing"})");
  // A scene that is its own base must end in a reported failure, not in endless loading.
  Write(dir.path / "Scenes/Loop.json", R"({"kind": "scene", "base": "Scenes/Loop"})");
  // The list is empty on purpose: having "objects" next to "base" is already refused, whatever it
  // holds.
  Write(dir.path / "Scenes/Both.json", R"({"kind": "scene", "base": "Scenes/Base", "objects": []})");
  // The position in this array is what the messages carry: 0 names an unknown object, 1 a
  // component that A lacks, 2 no component at all, and 3 is valid.
  Write(dir.path / "Scenes/Bad.json", R"({"kind": "scene", "base": "Scenes/Base", "overrides": [
      {"object": "Nobody", "component": "SceneLook", "fields": {}},
      {"object": "A", "component": "GameManager", "fields": {}},
      {"object": "A"},
      {"object": "A", "component": "SceneLook", "fields": {"fogStart": 20}}]})");
  EXPECT_EQ(cw::Assets::Load<cw::SceneAsset>("Scenes/NoBase"), nullptr);
  EXPECT_EQ(cw::Assets::Load<cw::SceneAsset>("Scenes/Loop"), nullptr);
  EXPECT_EQ(cw::Assets::Load<cw::SceneAsset>("Scenes/Both"), nullptr);
  EXPECT_TRUE(Reported("base"));
  EXPECT_TRUE(Reported("objects"));
  // The faulty overrides are reported one by one and the good one still applies.
  auto bad = cw::Assets::Load<cw::SceneAsset>("Scenes/Bad");
  // Unlike a bad base, a bad override does not cost the whole scene.
  ASSERT_NE(bad, nullptr);
  EXPECT_TRUE(Reported("overrides[0]"));
  EXPECT_TRUE(Reported("overrides[1]"));
  EXPECT_TRUE(Reported("overrides[2]"));
  EXPECT_FALSE(Reported("overrides[3]"));
}
