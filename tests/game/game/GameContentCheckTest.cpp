/*
 * Runs the scene content check over the real main scene and over small scenes built in memory.
 * Each check is judged twice, by the number of problems it returns and by the fields it adds to
 * the shared error list. That list outlives a single check, so it has to be cleared between checks
 * within one test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/ContentErrors.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "game/GameContentCheck.h"
#include "tests/support/ContentFixture.h"

namespace {

class GameContentCheckTest : public cw::test::ContentFixture {
 protected:
  // Builds a scene with one controller and one rig, holding just the fields a case needs. The
  // rig's default is an explicit empty object because a default-made json is null.
  static nlohmann::json Scene(nlohmann::json gameFields, nlohmann::json rigFields = nlohmann::json::object()) {
    return {{"kind", "scene"},
            {"objects",
             {{{"name", "GameController"}, {"components", {{{"type", "GameManager"}, {"fields", gameFields}}}}},
              {{"name", "CameraRig"}, {"components", {{{"type", "CameraManager"}, {"fields", rigFields}}}}}}}};
  }
  // Keeps the order of the reports, so comparing the result also checks the order in which fields
  // are looked at.
  std::vector<std::string> Fields() const {
    std::vector<std::string> out;
    for (const auto& e : cw::ContentErrors::All()) out.push_back(e.field);
    return out;
  }
  cw::World world;  // loading templates builds prototype objects
};

}  // namespace

TEST_F(GameContentCheckTest, TheShippedSceneNamesOnlyLevelsThatExist) {
  // The first message is read only when there is one; indexing an empty list would be out of
  // bounds.
  EXPECT_EQ(GameContentCheck::CheckScene("Scenes/Main"), 0) << (cw::ContentErrors::Count() ? cw::ContentErrors::All()[0].message : "");
}

TEST_F(GameContentCheckTest, ReportsMissingLevelsEmptyNamesAndBadLayers) {
  const auto scene = Scene({{"levelNames", {"Level01", "Nowhere"}}, {"tutorialLevelName", "NoTutorial"}},
                           {{"customCullLayers", {10, 33}}});
  // Three problems: the second level name, the tutorial name and layer 33. Level01 and layer 10
  // pass, so both list indexes are 1.
  EXPECT_EQ(GameContentCheck::CheckSceneJson(scene, "Main.json"), 3);
  EXPECT_EQ(Fields(), (std::vector<std::string>{"GameController: GameManager.levelNames[1]",
                                                 "GameController: GameManager.tutorialLevelName",
                                                 "CameraRig: CameraManager.customCullLayers[1]"}));

  cw::ContentErrors::Clear();
  // An empty list is one problem on the field itself, without an index. The tutorial name left out
  // here adds none.
  EXPECT_EQ(GameContentCheck::CheckSceneJson(Scene({{"levelNames", nlohmann::json::array()}}), "Main.json"), 1);
  EXPECT_EQ(Fields(), std::vector<std::string>{"GameController: GameManager.levelNames"});

  cw::ContentErrors::Clear();
  const auto negative = Scene({{"levelNames", {"Level01"}}, {"overrideLevel", true}, {"gameLevel", -2}});
  // Level01 exists, so the negative level number is the single problem.
  EXPECT_EQ(GameContentCheck::CheckSceneJson(negative, "Main.json"), 1);
  EXPECT_EQ(Fields(), std::vector<std::string>{"GameController: GameManager.gameLevel"});
}
