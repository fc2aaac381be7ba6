// The level builder on a straight 100-unit track along +z, so an item's z is its distance along the
// path and its x its sideways offset. Equal spacing bounds make every random step exactly 10.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/ContentErrors.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "game/GameManager.h"
#include "level/LevelCreator.h"
#include "level/LevelDefiner.h"
#include "level/RoadMeshCreator.h"
#include "tests/support/ContentFixture.h"

using nlohmann::json;
using PT = LevelDefiner::PrefabType;
using Pos = LevelDefiner::PositionType;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class LevelCreatorTest : public cw::test::ContentFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(GameManager::instance, nullptr) << "a game controller from another test is still registered";
    cw::Random::Seed(7);
    controller = cw::SceneObject::Create("GameController");
    creator = controller->AddComponent<LevelCreator>();
    creator->levelColors = {{10, 20, 30, 255}, {40, 50, 60, 255}};
    // Every kind gets a marker template named after it (Empty keeps none, as in the game's scene).
    creator->trackItemPrefabs.resize(LevelDefiner::kPrefabTypeCount);
    for (int k = 0; k < LevelDefiner::kPrefabTypeCount - 1; ++k) {
      creator->trackItemPrefabs[k] =
          cw::Template::FromNode({{"name", LevelDefiner::PrefabTypeName(static_cast<PT>(k))}});
    }
    sky = std::make_shared<cw::Material>(cw::ShaderKind::Sky);
    cw::RenderSettings::SetSkyMaterial(sky);
  }
  void TearDown() override { cw::RenderSettings::Reset(); }

  static std::shared_ptr<cw::Template> StraightTrack() {
    return cw::Template::FromNode(
        {{"name", "Track"},
         {"components",
          {{{"type", "PathHolder"}, {"fields", {{"points", {{0, 0, 0}, {0, 0, 100}}}, {"spacing", 1.0}}}},
           {{"type", "RoadMeshCreator"}, {"fields", {{"roadWidth", 5.0}, {"layer", 8}}}}}}});
  }
  std::shared_ptr<LevelDefiner> Definition(std::vector<LevelDefiner::TrackItem> items, float start = 5.0f) {
    auto level = std::make_shared<LevelDefiner>();
    level->assetPath = "Levels/Test";
    level->trackPrefab = StraightTrack();
    level->xLimit = 3.0f;
    level->spacingMin = level->spacingMax = 10.0f;
    level->startSpacingBuffer = start;
    level->trackItems = std::move(items);
    return level;
  }
  void Build(std::shared_ptr<LevelDefiner> level) {
    creator->CreateLevel(std::move(level));
    for (int i = 0; i < 300 && creator->IsBuilding(); ++i) world.Frame(kDt);
    ASSERT_FALSE(creator->IsBuilding());
  }
  std::vector<cw::SceneObject*> Placed(const std::string& name) const {
    std::vector<cw::SceneObject*> out;
    for (cw::SceneObject* c : controller->Children()) {
      if (c->name == name && !c->IsDestroying()) out.push_back(c);
    }
    return out;
  }
  cw::Vec3 Only(const std::string& name) const {
    auto found = Placed(name);
    EXPECT_EQ(found.size(), 1u) << name;
    return found.empty() ? cw::Vec3(-999.0f) : found[0]->transform.Position();
  }
  static LevelDefiner::TrackItem Item(int order, PT type, Pos pos = Pos::Center, float offset = 0.0f) {
    LevelDefiner::TrackItem i;
    i.order = order;
    i.prefabType = type;
    i.posType = pos;
    i.distanceOffset = offset;
    return i;
  }

  cw::World world;
  cw::SceneObject* controller = nullptr;
  LevelCreator* creator = nullptr;
  std::shared_ptr<cw::Material> sky;
};

TEST_F(LevelCreatorTest, AnUnusedGroupNumberStillTakesItsStep) {
  Build(Definition({Item(0, PT::CubesWall_4x3), Item(1, PT::CubesWall_5x3), Item(3, PT::CubesWall_6x3)}));
  EXPECT_NEAR(Only("CubesWall_4x3").z, 15.0f, 1e-3f);
  EXPECT_NEAR(Only("CubesWall_5x3").z, 25.0f, 1e-3f);
  EXPECT_NEAR(Only("CubesWall_6x3").z, 45.0f, 1e-3f);  // group 2 used a step of its own
  EXPECT_EQ(creator->ItemsPlaced(), 3);
  EXPECT_EQ(Placed("Track").size(), 1u);
}

TEST_F(LevelCreatorTest, OppositePreviousMirrorsTheGroupsLastPlacedItem) {
  Build(Definition({Item(0, PT::CubesWall_4x3, Pos::Left), Item(0, PT::CubesWall_5x3, Pos::OppositePrevious),
                    Item(1, PT::CubesWall_6x3, Pos::OppositePrevious, 2.0f), Item(2, PT::Checkpoint, Pos::Right),
                    Item(2, PT::Empty, Pos::Left), Item(2, PT::ShieldPickup, Pos::OppositePrevious)}));
  const cw::Vec3 left = Only("CubesWall_4x3");
  const cw::Vec3 mirrored = Only("CubesWall_5x3");
  EXPECT_NEAR(left.x, -3.0f, 1e-3f);
  EXPECT_NEAR(mirrored.x, 3.0f, 1e-3f);
  EXPECT_NEAR(left.z, mirrored.z, 1e-3f);
  const cw::Vec3 first = Only("CubesWall_6x3");  // first of its group: stands in the middle
  EXPECT_NEAR(first.x, 0.0f, 1e-3f);
  EXPECT_NEAR(first.z, 27.0f, 1e-3f);
  // An Empty item between them changes nothing: the shield mirrors the checkpoint.
  EXPECT_NEAR(Only("Checkpoint").x, 3.0f, 1e-3f);
  EXPECT_NEAR(Only("ShieldPickup").x, -3.0f, 1e-3f);
  EXPECT_EQ(creator->ItemsPlaced(), 5);
}

TEST_F(LevelCreatorTest, AnEmptyItemTakesAStepAndPlacesNothing) {
  Build(Definition({Item(0, PT::Empty), Item(1, PT::CubesWall_4x3)}));
  EXPECT_NEAR(Only("CubesWall_4x3").z, 25.0f, 1e-3f);
  EXPECT_EQ(creator->ItemsPlaced(), 1);
}

TEST_F(LevelCreatorTest, GroupsPastTheEndAreCountedNotPlacedAndOffsetsWrap) {
  // Steps of 10 from 5: groups at 15 ... 95, then 105 (past the end).
  std::vector<LevelDefiner::TrackItem> items;
  items.push_back(Item(8, PT::CubesWall_4x3, Pos::Center, 10.0f));  // base 95 inside; 105 wraps to 5
  items.push_back(Item(9, PT::CubesWall_5x3));                      // base 105: not placed
  items.push_back(Item(12, PT::CubesWall_6x3, Pos::Center, -50.0f));  // base 135: not placed despite its offset
  Build(Definition(items));
  EXPECT_NEAR(Only("CubesWall_4x3").z, 5.0f, 1e-2f);
  EXPECT_TRUE(Placed("CubesWall_5x3").empty());
  EXPECT_TRUE(Placed("CubesWall_6x3").empty());
  EXPECT_EQ(creator->ItemsPlaced(), 1);
}

TEST_F(LevelCreatorTest, ANoItemLevelBuildsTheTrackAndColoursTheSky) {
  Build(Definition({}));
  ASSERT_EQ(Placed("Track").size(), 1u);
  auto* roads = Placed("Track")[0]->GetComponent<RoadMeshCreator>();
  ASSERT_NE(roads, nullptr);
  EXPECT_NE(roads->TopObject(), nullptr);  // the track meshes were built
  EXPECT_EQ(creator->ItemsPlaced(), 0);
  const cw::Color c = sky->GetColor("_Color2");
  EXPECT_NEAR(c.r, 10 / 255.0f, 1e-6f);  // no game controller: level 0 takes the first colour
  EXPECT_NEAR(c.b, 30 / 255.0f, 1e-6f);
}

TEST_F(LevelCreatorTest, RandomPlacementStaysWithinTheLimits) {
  std::vector<LevelDefiner::TrackItem> items;
  for (int g = 0; g < 8; ++g) {
    items.push_back(Item(g, PT::CubesWall_4x3, Pos::RandomLR));
    items.push_back(Item(g, PT::CubesWall_5x3, Pos::RandomLRC));
    items.push_back(Item(g, PT::CubesWall_6x3, Pos::RandomFree));
  }
  Build(Definition(items));
  for (auto* o : Placed("CubesWall_4x3")) EXPECT_NEAR(std::fabs(o->transform.Position().x), 3.0f, 1e-3f);
  for (auto* o : Placed("CubesWall_5x3")) {
    const float x = o->transform.Position().x;
    EXPECT_TRUE(std::fabs(x) < 1e-3f || std::fabs(std::fabs(x) - 3.0f) < 1e-3f) << x;
  }
  for (auto* o : Placed("CubesWall_6x3")) EXPECT_LE(std::fabs(o->transform.Position().x), 3.0f + 1e-3f);
  EXPECT_EQ(creator->ItemsPlaced(), 24);
}

TEST_F(LevelCreatorTest, RebuildingClearsThePreviousLevel) {
  Build(Definition({Item(0, PT::CubesWall_4x3)}));
  Build(Definition({Item(0, PT::CubesWall_5x3)}));
  world.Frame(kDt);
  EXPECT_TRUE(Placed("CubesWall_4x3").empty());
  EXPECT_EQ(Placed("CubesWall_5x3").size(), 1u);
  EXPECT_EQ(Placed("Track").size(), 1u);
}

TEST_F(LevelCreatorTest, ANewBuildDuringABuildReplacesIt) {
  creator->CreateLevel(Definition({Item(0, PT::CubesWall_4x3)}));
  world.Frame(kDt);
  Build(Definition({Item(0, PT::CubesWall_5x3)}));
  for (int i = 0; i < 60; ++i) world.Frame(kDt);
  EXPECT_TRUE(Placed("CubesWall_4x3").empty());
  EXPECT_EQ(Placed("CubesWall_5x3").size(), 1u);
  EXPECT_EQ(Placed("Track").size(), 1u);
}

TEST_F(LevelCreatorTest, NoDefinitionClearsAndBuildsNothing) {
  Build(Definition({Item(0, PT::CubesWall_4x3)}));
  Build(nullptr);
  world.Frame(kDt);
  EXPECT_TRUE(controller->Children().empty());
}

TEST_F(LevelCreatorTest, AKindWithoutATemplateIsReportedAndSkipped) {
  creator->trackItemPrefabs.resize(3);  // kinds 0..2 only
  Build(Definition({Item(0, PT::CubesWall_4x3), Item(1, PT::ShieldPickup)}));
  EXPECT_TRUE(Placed("CubesWall_4x3").empty());
  EXPECT_NEAR(Only("ShieldPickup").z, 25.0f, 1e-3f);
  bool reported = false;
  for (const auto& e : cw::ContentErrors::All()) reported |= e.field == "trackItems[0].prefabType";
  EXPECT_TRUE(reported);
}

TEST_F(LevelCreatorTest, AnEmptyColourListIsReported) {
  creator->levelColors.clear();
  EXPECT_EQ(creator->CheckDefinition(nullptr), 1);
  Build(Definition({}));  // and the sky is left alone
  EXPECT_FALSE(sky->HasColor("_Color2"));
}

struct SkyCase {
  int level, colors;
  bool override;
  int index;
};

TEST(LevelCreatorSky, ColourFollowsTheLevelWrap) {
  const SkyCase cases[] = {
      {0, 4, false, 0}, {1, 4, false, 0}, {2, 4, false, 1}, {4, 4, false, 3}, {5, 4, false, 0},
      {8, 4, false, 3}, {9, 4, false, 0}, {3, 4, true, 0},  {0, 1, false, 0}, {7, 1, false, 0},
      {-2, 4, false, 0}, {6, 0, false, -1},
  };
  for (const SkyCase& c : cases) {
    EXPECT_EQ(LevelCreator::SkyColorIndex(c.level, c.colors, c.override), c.index)
        << "level " << c.level << " of " << c.colors << (c.override ? " with override" : "");
  }
}

}  // namespace
