// The game's own level content, and the whole-content check that --check-content runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/ContentErrors.h"
#include "engine/path/PathHolder.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "level/LevelCreator.h"
#include "level/LevelDefiner.h"
#include "track/RoadMeshCreator.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/game/ShippedLevels.h"

namespace {

class LevelContentTest : public cw::test::ContentFixture {
 protected:
  cw::World world;
};

// Every level the game plays (and every test level) exists and its track keeps the whole surface between world heights -1 and 2,
// where the runner's ground test looks, and is long enough for its items.
TEST_F(LevelContentTest, EveryLevelLoadsAndItsTrackStaysInTheGroundBand) {
  // Every level the game plays, and the tests' own levels laid over the shipped content.
  content.Use(cw::test::TestContent());
  std::vector<std::string> names = gametest::AllShippedLevelNames();
  ASSERT_GE(names.size(), 2u);
  for (const std::string& path : cw::Assets::ListAll()) {
    const std::string shipped = std::string(CW_SOURCE_DIR "/content/") + path + ".json";
    if (path.rfind("Levels/", 0) == 0 && !std::filesystem::exists(shipped)) names.push_back(path.substr(7));
  }
  for (const std::string& name : names) {
    auto level = LevelDefiner::Find(name);
    ASSERT_NE(level, nullptr) << name;
    cw::SceneObject* track = level->trackPrefab->Instantiate();
    auto* path = track->GetComponent<cw::PathHolder>();
    auto* roads = track->GetComponent<RoadMeshCreator>();
    ASSERT_NE(path, nullptr) << name;
    ASSERT_NE(roads, nullptr) << name;
    EXPECT_EQ(roads->layer, 8) << name;
    EXPECT_GE(std::fabs(roads->roadWidth), 6.0f) << name << ": too narrow for the hand's reach";
    for (int v = 0; v < path->VertexCount(); ++v) {
      const float y = path->Point(v).y;
      ASSERT_TRUE(y > -1.0f && y < 2.0f) << name << " vertex " << v << " at height " << y;
    }
    // The runner starts near the origin, with track behind him for the camera.
    EXPECT_GT(path->ClosestDistance(cw::Vec3(0.0f)), 10.0f) << name;
    int groups = 0;
    for (const auto& item : level->trackItems) groups = std::max(groups, item.order + 1);
    const float lastGroup = level->startSpacingBuffer + groups * level->spacingMax;
    EXPECT_LT(lastGroup, path->Length() - 15.0f) << name << ": the last items could reach the end platform";
    cw::SceneObject::Destroy(track);
    world.Frame(1.0f / 60.0f);
  }
}

// The shipped content holds only what the game plays: every level definition under content/Levels is
// the tutorial or in the list, and every name in the list has one. Trial levels live in tests/content.
TEST_F(LevelContentTest, ShippedLevelsAreTheOnesThePlayerPlays) {
  cw::Assets::SetRoot(CW_SOURCE_DIR "/content");
  const std::vector<std::string> played = gametest::AllShippedLevelNames();
  ASSERT_FALSE(played.empty());
  for (const std::string& name : played) EXPECT_NE(LevelDefiner::Find(name), nullptr) << name;
  for (const std::string& path : cw::Assets::ListAll()) {
    if (path.rfind("Levels/", 0) != 0) continue;
    EXPECT_NE(std::find(played.begin(), played.end(), path.substr(7)), played.end())
        << path << " ships but is never played: a trial level belongs in tests/content";
  }
}

// The README's table of item kinds has a row and a rendered picture for every kind that places
// something (`make item-pictures` renders them again).
TEST_F(LevelContentTest, EveryItemKindHasItsRowAndPictureInTheReadme) {
  std::ifstream in(CW_SOURCE_DIR "/README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ifstream kindsFile(CW_SOURCE_DIR "/content/Items/ItemKinds.json");
  const nlohmann::json kinds = nlohmann::json::parse(kindsFile, nullptr, false);
  ASSERT_TRUE(kinds.is_object() && kinds.contains("kinds"));
  for (const auto& kind : kinds["kinds"]) {
    const std::string name = kind.value("name", "");
    EXPECT_NE(readme.find("| `" + name + "` |"), std::string::npos) << name << " has no row in the README's table";
    if (!kind.contains("template") || kind["template"].is_null()) continue;
    const std::string picture = "docs/items/" + name + ".png";
    EXPECT_TRUE(std::filesystem::exists(CW_SOURCE_DIR "/" + picture)) << picture << ": run make item-pictures";
    EXPECT_NE(readme.find("](" + picture + ")"), std::string::npos) << name << "'s picture is not in the README";
  }
}

void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

TEST_F(LevelContentTest, TheContentCheckFindsEmptyColoursAndKindsWithoutTemplates) {
  cw::test::ScratchDir dir;
  Write(dir.path / "Items/Wall.json", R"({"kind": "template", "root": {"name": "Wall"}})");
  Write(dir.path / "Tracks/T.json", R"({"kind": "template", "root": {"name": "T", "components": [
      {"type": "PathHolder", "fields": {"points": [[0, 0, 0], [0, 0, 50]]}}, {"type": "RoadMeshCreator"}]}})");
  // Kind 0 has a template; kind 3's row names a template that is missing; Empty needs none.
  Write(dir.path / "Items/Kinds.json", R"({"kind": "itemKinds", "kinds": [
      {"name": "ShieldPickup", "number": 0, "template": "Items/Wall", "role": "Shield"},
      {"name": "CubesWall_4x3", "number": 3, "template": "Items/Missing", "role": "Wall", "clearing": "Sweep"},
      {"name": "Empty", "number": 22, "template": null, "role": "None"}]})");
  Write(dir.path / "Levels/L.json", R"({"kind": "level", "trackPrefab": "Tracks/T", "spacingMin": 5, "spacingMax": 6,
      "trackItems": [
      {"order": 0, "prefabType": "ShieldPickup"}, {"order": 1, "prefabType": "CubesWall_4x3"},
      {"order": 2, "prefabType": "CubesWall_4x3"}, {"order": 3, "prefabType": "Empty"}]})");
  Write(dir.path / "Scenes/Main.json", R"({"kind": "scene", "objects": [{"name": "World", "children": [
      {"name": "GameController", "components": [{"type": "LevelCreator", "fields": {
        "itemKinds": "Items/Kinds", "levelColors": []}}]}]}]})");
  cw::Assets::SetRoot(dir.path.string());
  EXPECT_EQ(LevelCreator::CheckContent(), 2);
  bool colours = false, kind = false;
  for (const auto& e : cw::ContentErrors::All()) {
    colours |= e.field == "GameController: LevelCreator.levelColors";
    kind |= e.field == "trackItems[1].prefabType" && e.file.find("Levels/L.json") != std::string::npos;
  }
  EXPECT_TRUE(colours);
  EXPECT_TRUE(kind);
}

}  // namespace
