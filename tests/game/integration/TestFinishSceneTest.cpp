// "Scenes/TestFinish" (in tests/content) is the shipped scene playing the short finish level first, for
// scripted runs of the level end in the app. It must stay the shipped scene in every other respect, or
// those runs stop showing what players get.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// A scene from the merged test content: the shipped scenes and the tests' own.
nlohmann::json ReadScene(const std::string& name) {
  std::ifstream in(std::string(CW_TEST_CONTENT_DIR) + "/Scenes/" + name + ".json");
  return nlohmann::json::parse(in, nullptr, false);
}

// The game controller's fields, taken out of the scene so the rest can be compared whole.
nlohmann::json TakeGameFields(nlohmann::json& scene) {
  for (auto& object : scene["objects"]) {
    for (auto& component : object["components"]) {
      if (component.value("type", "") == "GameManager") {
        nlohmann::json fields = component["fields"];
        component["fields"] = nullptr;
        return fields;
      }
    }
  }
  return nullptr;
}

}  // namespace

TEST(TestFinishSceneTest, IsTheShippedSceneWithTheFinishLevelFirst) {
  nlohmann::json shipped = ReadScene("Main");
  nlohmann::json test = ReadScene("TestFinish");
  ASSERT_TRUE(shipped.is_object());
  ASSERT_TRUE(test.is_object());
  nlohmann::json shippedGame = TakeGameFields(shipped);
  nlohmann::json testGame = TakeGameFields(test);
  ASSERT_TRUE(shippedGame.is_object());
  ASSERT_TRUE(testGame.is_object());
  EXPECT_EQ(test, shipped) << "only the game controller's fields may differ";

  ASSERT_TRUE(testGame["levelNames"].is_array());
  ASSERT_GE(testGame["levelNames"].size(), 2u);
  EXPECT_EQ(testGame["levelNames"][0], "TestFinish");
  EXPECT_EQ(testGame["levelNames"][1], shippedGame["levelNames"][0]) << "Next goes on to the first real level";
  EXPECT_EQ(testGame.value("overrideLevel", false), true) << "a saved level number must not skip the finish level";
  EXPECT_EQ(testGame.value("gameLevel", 0), 1);
  for (const char* same : {"tutorialLevelName", "levelCreator", "cameraManager", "groundMaterial", "plusOnePrefab",
                           "moveSpeed", "hideInGameUI", "overrideLevelColor"}) {
    EXPECT_EQ(testGame[same], shippedGame[same]) << same;
  }
}
