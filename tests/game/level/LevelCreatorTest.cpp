// The level builder on a straight 100-unit track along +z, so an item's z is its distance along the
// path and its x its sideways offset (one test lays a banked bend instead). Equal spacing bounds make every random step exactly 10.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/ContentErrors.h"
#include "engine/core/Random.h"
#include "engine/path/PathHolder.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "game/GameManager.h"
#include "level/LevelCreator.h"
#include "level/LevelDefiner.h"
#include "track/RoadMeshCreator.h"
#include "tests/support/ContentFixture.h"

using nlohmann::json;
using PT = LevelDefiner::PrefabType;
using Pos = LevelDefiner::PositionType;

namespace {

// Builds small levels through LevelCreator and checks where each item lands, what is cleared, what
// is reported and how the sky is coloured. Definition makes a level in memory, Build hands it to
// the creator and runs world frames until building ends, and Placed or Only then read the results
// back from the controller's children by name. Marker templates carry their kind's name, which is
// what makes that lookup work. The random generator and the render settings are shared by the
// whole process, so SetUp seeds the one and TearDown resets the other. The sky colour choice is a
// static function and is tested without the fixture.
constexpr float kDt = 1.0f / 60.0f;

// A controller with a LevelCreator, filled in by hand instead of from a scene, so each test can
// change the colours or templates before it builds.
class LevelCreatorTest : public cw::test::ContentFixture {
 protected:
  void SetUp() override {
    // The sky colour depends on the current level, so a GameManager left over from another test
    // would change the results. The tests count on there being none, which means level 0.
    ASSERT_EQ(GameManager::instance, nullptr) << "a game controller from another test is still registered";
    // A fixed seed makes the random placements the same on every run.
    cw::Random::Seed(7);
    controller = cw::SceneObject::Create("GameController");
    creator = controller->AddComponent<LevelCreator>();
    // Two colours that differ in every channel, so a wrong index shows up in the sky test.
    creator->levelColors = {{10, 20, 30, 255}, {40, 50, 60, 255}};
    // Every kind gets a marker template named after it (Empty keeps none, as in the game's scene).
    creator->trackItemPrefabs.resize(LevelDefiner::kPrefabTypeCount);
    // The loop stops one short of the count, so the last slot stays null. A template's index is
    // its kind's number.
    for (int k = 0; k < LevelDefiner::kPrefabTypeCount - 1; ++k) {
      creator->trackItemPrefabs[k] =
          cw::Template::FromNode({{"name", LevelDefiner::PrefabTypeName(static_cast<PT>(k))}});
    }
    // The test keeps its own pointer to the sky material so it can read back the colour the
    // builder writes.
    sky = std::make_shared<cw::Material>(cw::ShaderKind::Sky);
    cw::RenderSettings::SetSkyMaterial(sky);
  }
  // The sky material set in SetUp is global state and would otherwise still be in place for the
  // next test.
  void TearDown() override { cw::RenderSettings::Reset(); }

  static std::shared_ptr<cw::Template> StraightTrack() {
    return cw::Template::FromNode(
        {{"name", "Track"},
         {"components",
          {{{"type", "PathHolder"}, {"fields", {{"points", {{0, 0, 0}, {0, 0, 100}}}, {"spacing", 1.0}}}},
           {{"type", "RoadMeshCreator"}, {"fields", {{"roadWidth", 5.0}, {"layer", 8}}}}}}});
  }
  // With the default start of 5 and steps of exactly 10, group g stands at 5 + 10 * (g + 1): group
  // 0 at 15, group 1 at 25. The first step is taken before the first group, so nothing stands at 5
  // itself. Left and Right mean x = -3 and x = 3.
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
  // Building is spread over frames, so the world has to run before anything can be checked. The
  // limit of 300 frames, five seconds of game time, turns a build that never ends into a failure
  // instead of a hang. The assertion leaves only this helper, and the calling test carries on.
  void Build(std::shared_ptr<LevelDefiner> level) {
    creator->CreateLevel(std::move(level));
    for (int i = 0; i < 300 && creator->IsBuilding(); ++i) world.Frame(kDt);
    ASSERT_FALSE(creator->IsBuilding());
  }
  // Objects already marked for destruction can still be among the children, so they are left out.
  // Otherwise a rebuilt level could seem to hold items of the one before.
  std::vector<cw::SceneObject*> Placed(const std::string& name) const {
    std::vector<cw::SceneObject*> out;
    for (cw::SceneObject* c : controller->Children()) {
      if (c->name == name && !c->IsDestroying()) out.push_back(c);
    }
    return out;
  }
  // Expects exactly one such item. If there is none it returns a position far outside the track,
  // so the caller's comparison fails too and found[0] is never read from an empty list.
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

  // Constructed with the fixture, so it exists before SetUp creates the controller.
  cw::World world;
  cw::SceneObject* controller = nullptr;
  LevelCreator* creator = nullptr;
  std::shared_ptr<cw::Material> sky;
};

// Groups 0, 1 and 3 stand at 15, 25 and 45. Position follows the group number and not the count of
// groups in use, which would have put the last wall at 35.
TEST_F(LevelCreatorTest, AnUnusedGroupNumberStillTakesItsStep) {
  Build(Definition({Item(0, PT::CubesWall_4x3), Item(1, PT::CubesWall_5x3), Item(3, PT::CubesWall_6x3)}));
  EXPECT_NEAR(Only("CubesWall_4x3").z, 15.0f, 1e-3f);
  EXPECT_NEAR(Only("CubesWall_5x3").z, 25.0f, 1e-3f);
  EXPECT_NEAR(Only("CubesWall_6x3").z, 45.0f, 1e-3f);  // group 2 used a step of its own
  EXPECT_EQ(creator->ItemsPlaced(), 3);
  EXPECT_EQ(Placed("Track").size(), 1u);
}

// The mirror looks back only within its own group. Group 1 starts with OppositePrevious and stands
// at x = 0, although group 0 ended at x = 3; its z is 25 plus the offset 2. In group 2 the Empty
// item on the left is not remembered: if it were, the shield would stand at 3 and not at -3. Five
// of the six items count as placed.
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

// Empty works as a spacer: it uses up the step to 15, so the wall stands at 25, and it is not
// counted as placed.
TEST_F(LevelCreatorTest, AnEmptyItemTakesAStepAndPlacesNothing) {
  Build(Definition({Item(0, PT::Empty), Item(1, PT::CubesWall_4x3)}));
  EXPECT_NEAR(Only("CubesWall_4x3").z, 25.0f, 1e-3f);
  EXPECT_EQ(creator->ItemsPlaced(), 1);
}

// Whether a group fits is decided by its base distance on the 100-unit track, before the item's
// offset is added. The offset may then carry an item past the end, where it wraps round: 95 + 10 =
// 105 becomes 5. Group 12 would land at 85 with its offset, yet its base of 135 already rules it
// out.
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

// An empty item list is a valid level: the track, its meshes and the sky colour do not depend on
// there being items.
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

// Eight groups reach only to 85, so no item is lost past the end and all 24 must be placed.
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

// Each draw gives the side its number stands for: RandomLR 0 gives +xLimit and 1 gives -xLimit;
// RandomLRC 0 gives -xLimit, 1 gives +xLimit and 2 the middle; RandomFree stands where its draw falls.
// The shared generator is replayed in the builder's order: each group's step, then its items in order.
TEST_F(LevelCreatorTest, EachRandomDrawGivesItsSide) {
  constexpr int kGroups = 8;
  std::vector<LevelDefiner::TrackItem> items;
  for (int g = 0; g < kGroups; ++g) {
    items.push_back(Item(g, PT::CubesWall_4x3, Pos::RandomLR));
    items.push_back(Item(g, PT::CubesWall_5x3, Pos::RandomLRC));
    items.push_back(Item(g, PT::CubesWall_6x3, Pos::RandomFree));
  }
  cw::Random::Seed(21);
  Build(Definition(items));

  // The same seed again, so the draws below repeat those the builder has just made.
  cw::Random::Seed(21);
  std::vector<float> lr, lrc, free;
  std::set<int> lrDraws, lrcDraws;
  for (int g = 0; g < kGroups; ++g) {
    // The result is known to be 10, but the draw must still be made: it keeps this replay in step
    // with the builder's use of the generator.
    cw::Random::Range(10.0f, 10.0f);  // the group's step
    // The integer form leaves out its upper bound, so this gives 0 or 1, and the call with 3 below
    // gives 0, 1 or 2.
    const int side = cw::Random::Range(0, 2);
    lrDraws.insert(side);
    lr.push_back(side == 0 ? 3.0f : -3.0f);
    const int pick = cw::Random::Range(0, 3);
    lrcDraws.insert(pick);
    lrc.push_back(pick == 0 ? -3.0f : (pick == 1 ? 3.0f : 0.0f));
    free.push_back(cw::Random::Range(-3.0f, 3.0f));
  }
  // If the seed gave only one side, the mapping of the other would go unchecked while the test
  // still passed.
  ASSERT_EQ(lrDraws.size(), 2u) << "the seed must draw both sides";
  ASSERT_EQ(lrcDraws.size(), 3u) << "the seed must draw all three places";

  // The placed items' sideways positions, nearest first.
  auto xs = [&](const std::string& name) {
    // Sorting by z gives group order, since the groups stand 10 apart, and does not rely on the
    // order of the controller's children.
    std::vector<cw::SceneObject*> placed = Placed(name);
    std::sort(placed.begin(), placed.end(), [](cw::SceneObject* a, cw::SceneObject* b) {
      return a->transform.Position().z < b->transform.Position().z;
    });
    std::vector<float> out;
    for (cw::SceneObject* o : placed) out.push_back(o->transform.Position().x);
    return out;
  };
  auto expectNear = [](const std::vector<float>& got, const std::vector<float>& want, const char* what) {
    // Stops before the loop, which indexes both lists by the size of the first.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3f) << what << " in group " << i;
  };
  expectNear(xs("CubesWall_4x3"), lr, "RandomLR");
  expectNear(xs("CubesWall_5x3"), lrc, "RandomLRC");
  expectNear(xs("CubesWall_6x3"), free, "RandomFree");
}

// On a banked bend an item faces along the track, stands sideways along the track's own right (banked
// as the track is there) and then has the bank taken off, so it stands upright.
TEST_F(LevelCreatorTest, OnABankedBendItemsFaceTheTrackStandOnItsSideAndStandUpright) {
  // Groups 3, 4 and 5 stand at 45, 55 and 65, the distances in the table below.
  auto level = Definition({Item(3, PT::CubesWall_4x3, Pos::Left), Item(4, PT::CubesWall_5x3, Pos::Right),
                           Item(5, PT::Checkpoint, Pos::Center)});
  // Straight out along +z, then a bend to the right banked by 25 degrees, then straight along +x.
  level->trackPrefab = cw::Template::FromNode(
      {{"name", "Track"},
       {"components",
        {{{"type", "PathHolder"},
          {"fields",
           {{"points", {{0, 0, 0}, {0, 0, 30}, {20, 0, 50}, {50, 0, 50}}},
            {"space", "ThreeD"},
            {"rolls", {0, 25, 25, 0}},
            {"spacing", 0.5}}}},
         {{"type", "RoadMeshCreator"}, {"fields", {{"roadWidth", 5.0}, {"layer", 8}}}}}}});
  Build(level);
  ASSERT_EQ(Placed("Track").size(), 1u);
  auto* path = Placed("Track")[0]->GetComponent<cw::PathHolder>();
  ASSERT_NE(path, nullptr);

  const struct {
    const char* name;
    float distance;
    float x;
  } placed[] = {{"CubesWall_4x3", 45.0f, -3.0f}, {"CubesWall_5x3", 55.0f, 3.0f}, {"Checkpoint", 65.0f, 0.0f}};
  // Counts the items standing where the track's right tilts by more than about 11.5 degrees (sine
  // 0.2). Without enough bank, the upright checks would pass even if nothing were taken off.
  int banked = 0;
  for (const auto& c : placed) {
    SCOPED_TRACE(c.name);
    auto found = Placed(c.name);
    ASSERT_EQ(found.size(), 1u);
    const cw::SceneObject* item = found[0];
    const cw::Quat along = path->RotationAtDistance(c.distance);
    const cw::Vec3 trackRight = along * cw::kRight;
    banked += std::fabs(trackRight.y) > 0.2f;
    // The track's right has z = 0 where the road runs along +z, and a z close to 1 in size on the
    // closing straight along +x.
    ASSERT_LT(std::fabs(trackRight.z), 0.97f) << "the item must stand on the bend, not on the straight";
    // Sideways along the track's banked right.
    const cw::Vec3 expected = path->PointAtDistance(c.distance) + trackRight * c.x;
    EXPECT_NEAR(glm::distance(item->transform.Position(), expected), 0.0f, 1e-3f);
    // Facing along the track (the same heading), upright (no bank left).
    const cw::Vec3 forward = item->transform.Forward();
    const cw::Vec3 trackForward = along * cw::kForward;
    EXPECT_NEAR(std::atan2(forward.x, forward.z), std::atan2(trackForward.x, trackForward.z), 1e-3f);
    const float roll = item->transform.Euler().z;
    // A tiny negative roll may read as almost 360, so the shorter way round is taken: 359.999
    // counts as 0.001.
    EXPECT_NEAR(std::min(roll, 360.0f - roll), 0.0f, 1e-2f);
    // The height of the item's right vector is the sine of its lean, which checks uprightness
    // without relying on Euler angles.
    EXPECT_NEAR(glm::dot(item->transform.Right(), cw::kUp), 0.0f, 1e-4f) << "the item leans with the bank";
  }
  EXPECT_GE(banked, 2) << "the bend must be banked where the items stand";
}

// The two levels use different kinds at the same spot, so a leftover wall is recognised by its
// name. The track must be replaced as well, not added to.
TEST_F(LevelCreatorTest, RebuildingClearsThePreviousLevel) {
  Build(Definition({Item(0, PT::CubesWall_4x3)}));
  Build(Definition({Item(0, PT::CubesWall_5x3)}));
  world.Frame(kDt);
  EXPECT_TRUE(Placed("CubesWall_4x3").empty());
  EXPECT_EQ(Placed("CubesWall_5x3").size(), 1u);
  EXPECT_EQ(Placed("Track").size(), 1u);
}

// The first build gets a single frame before the second request. The 60 frames afterwards would
// give an abandoned build time to place its wall or a second track.
TEST_F(LevelCreatorTest, ANewBuildDuringABuildReplacesIt) {
  creator->CreateLevel(Definition({Item(0, PT::CubesWall_4x3)}));
  world.Frame(kDt);
  Build(Definition({Item(0, PT::CubesWall_5x3)}));
  for (int i = 0; i < 60; ++i) world.Frame(kDt);
  EXPECT_TRUE(Placed("CubesWall_4x3").empty());
  EXPECT_EQ(Placed("CubesWall_5x3").size(), 1u);
  EXPECT_EQ(Placed("Track").size(), 1u);
}

// A null definition still clears the old level, track included. Children() is read without the
// filter in Placed, so a further frame runs first for destroyed objects to go.
TEST_F(LevelCreatorTest, NoDefinitionClearsAndBuildsNothing) {
  Build(Definition({Item(0, PT::CubesWall_4x3)}));
  Build(nullptr);
  world.Frame(kDt);
  EXPECT_TRUE(controller->Children().empty());
}

// CubesWall_4x3 is kind 3, just past the shortened list, and ShieldPickup is kind 0. The skipped
// wall still uses its step, so the shield stays at 25, and the message names the item by its index
// in trackItems.
TEST_F(LevelCreatorTest, AKindWithoutATemplateIsReportedAndSkipped) {
  creator->trackItemPrefabs.resize(3);  // kinds 0..2 only
  Build(Definition({Item(0, PT::CubesWall_4x3), Item(1, PT::ShieldPickup)}));
  EXPECT_TRUE(Placed("CubesWall_4x3").empty());
  EXPECT_NEAR(Only("ShieldPickup").z, 25.0f, 1e-3f);
  bool reported = false;
  for (const auto& e : cw::ContentErrors::All()) reported |= e.field == "trackItems[0].prefabType";
  EXPECT_TRUE(reported);
}

// The one fault counted is the missing colours; the null definition adds none. The build that
// follows must cope with the empty list, and the absent property shows that no colour was written.
TEST_F(LevelCreatorTest, AnEmptyColourListIsReported) {
  creator->levelColors.clear();
  EXPECT_EQ(creator->CheckDefinition(nullptr), 1);
  Build(Definition({}));  // and the sky is left alone
  EXPECT_FALSE(sky->HasColor("_Color2"));
}

// One call of SkyColorIndex and the index it must give; -1 stands for no colour at all.
struct SkyCase {
  int level, colors;
  bool override;
  int index;
};

// Levels count from 1, so the index is (level - 1) modulo the number of colours: with 4 colours,
// level 4 gives 3, level 5 starts again at 0 and level 8 gives 3. Levels below 1 take the first
// colour instead of a negative index. The override also forces the first: level 3 would otherwise
// give 2. With no colours the answer is -1, which also avoids a division by zero.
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
