// Whole builds of the game's own levels with the real item, runner and end platform templates: gap items
// cut their gaps, the end platform stands near the end, and the fall-check track kills by falling.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/core/Random.h"
#include "engine/path/PathHolder.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "end/EndPlatform.h"
#include "game/GameManager.h"
#include "level/ItemKinds.h"
#include "level/LevelCreator.h"
#include "level/LevelDefiner.h"
#include "obstacles/PathCutter.h"
#include "track/RoadMeshCreator.h"
#include "runner/PlayerScript.h"
#include "tests/game/ShippedLevels.h"
#include "tests/support/ContentFixture.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class LevelBuildContentTest : public cw::test::ContentFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(GameManager::instance, nullptr);
    // The shipped content with the tests' own levels (TestGap) laid over it.
    content.Use(cw::test::TestContent());
    cw::Random::Seed(11);
    controller = cw::SceneObject::Create("GameController");
    creator = controller->AddComponent<LevelCreator>();
    creator->levelColors = {{200, 220, 255, 255}};
    creator->playerPrefab = cw::Assets::Load<cw::Template>("Runner/Player");
    // The templates as the game's scene has them: from the item kinds table.
    creator->trackItemPrefabs = ItemKinds::Shipped()->Templates();
  }
  void Build(const std::string& name) {
    auto level = LevelDefiner::Find(name);
    ASSERT_NE(level, nullptr) << name;
    creator->CreateLevel(level);
    for (int i = 0; i < 600 && creator->IsBuilding(); ++i) world.Frame(kDt);
    ASSERT_FALSE(creator->IsBuilding());
    // The builder hands back what it made: the runner on the track's path, the end platform if any.
    const LevelCreator::BuiltLevel& built = creator->Built();
    EXPECT_EQ(built.runner.Get(), Runner()) << name;
    ASSERT_NE(built.path.Get(), nullptr) << name;
    if (built.runner) {
      EXPECT_EQ(built.runner->myPath.Get(), built.path.Get()) << name;
    }
    EXPECT_EQ(built.endPlatform != nullptr, level->endPlatform != nullptr) << name;
  }
  int CountNamed(const cw::SceneObject* under, const std::string& name) const {
    int n = under->name == name && !under->IsDestroying() ? 1 : 0;
    for (const cw::SceneObject* c : under->Children()) n += CountNamed(c, name);
    return n;
  }
  PlayerScript* Runner() const {
    for (cw::SceneObject* o : cw::Scene::Roots()) {
      if (auto* p = o->GetComponent<PlayerScript>(); p && !o->IsDestroying()) return p;
    }
    return nullptr;
  }

  cw::World world;
  cw::SceneObject* controller = nullptr;
  LevelCreator* creator = nullptr;
};

// The first level the game plays that has gaps, whichever that is in the shipped list.
std::string FirstLevelWithGaps(int& gaps, int& items) {
  for (const std::string& name : gametest::ReadShippedLevels().names) {
    auto level = LevelDefiner::Find(name);
    if (!level) continue;
    gaps = items = 0;
    for (const auto& item : level->trackItems) {
      gaps += ItemKinds::IsGap(item.prefabType) ? 1 : 0;
      items += item.prefabType == LevelDefiner::PrefabType::Empty ? 0 : 1;
    }
    if (gaps > 0) return name;
  }
  return "";
}

TEST_F(LevelBuildContentTest, GapItemsCutTheirGapsAndThePlatformStandsAtTheEnd) {
  int gaps = 0, items = 0;
  const std::string name = FirstLevelWithGaps(gaps, items);
  ASSERT_FALSE(name.empty()) << "no shipped level has a gap";
  Build(name);
  EXPECT_EQ(CountNamed(controller, "TrackMeshPart"), gaps) << name;
  EXPECT_EQ(CountNamed(controller, "TrackMeshSidePart"), gaps) << name;
  EXPECT_EQ(creator->ItemsPlaced(), items) << name;
  // As boxes (as the builder leaves it when the track asks), the road has every gap the build cut:
  // the runner's ground ray finds nothing in the middle of a gap and the road a unit before and after.
  cw::PathHolder* track = creator->Built().path.Get();
  ASSERT_NE(track, nullptr);
  auto* roads = track->Owner()->GetComponent<RoadMeshCreator>();
  ASSERT_NE(roads, nullptr);
  EXPECT_EQ(roads->CollidesAsBoxes(), roads->collideAsBoxes);
  roads->CollideAsBoxes();
  world.Frame(kDt);
  EXPECT_TRUE(roads->CollidesAsBoxes());
  const std::vector<PathCutter*> cutters = controller->GetComponentsInChildren<PathCutter>();
  EXPECT_EQ(static_cast<int>(cutters.size()), gaps);
  const cw::LayerMask mask = Runner()->groundMask;
  auto ground = [&](float d) {
    const cw::Vec3 p = track->PointAtDistance(d);
    cw::RaycastHit hit;
    return cw::Physics::Raycast({p.x, p.y + 2.0f, p.z}, {0, -1, 0}, hit, 4.0f, mask, false);
  };
  for (const PathCutter* cutter : cutters) {
    const float first = track->ClosestDistance(cutter->plane1Start->transform.Position());
    const float second = track->ClosestDistance(cutter->plane2Start->transform.Position());
    EXPECT_TRUE(ground(first - 1.0f)) << cutter->Owner()->name << " at " << first;
    EXPECT_FALSE(ground(0.5f * (first + second))) << cutter->Owner()->name << " at " << first;
    EXPECT_TRUE(ground(second + 1.0f)) << cutter->Owner()->name << " at " << second;
  }
  const EndPlatform* platform = controller->GetComponentInChildren<EndPlatform>();
  ASSERT_NE(platform, nullptr);
  cw::PathHolder* path = Runner() ? Runner()->myPath.Get() : nullptr;
  ASSERT_NE(path, nullptr);
  const cw::Vec3 expected = path->PointAtDistance(path->Length() - 3.0f);
  EXPECT_NEAR(glm::length(platform->transform().Position() - expected), 0.0f, 1e-3f);
  EXPECT_NEAR(platform->transform().Euler().z, 0.0f, 1e-3f);
}

TEST_F(LevelBuildContentTest, TheFallCheckTrackKillsTheRunnerAtItsMissingStretch) {
  Build("TestGap");
  PlayerScript* runner = Runner();
  ASSERT_NE(runner, nullptr);
  runner->StartRunning();
  // He starts 20 units along and walks 10 units a second; the stretch is missing from 60 to 68.
  for (int i = 0; i < 60 * 6 && !runner->isDead; ++i) world.Frame(kDt);
  EXPECT_TRUE(runner->isDead);
  EXPECT_NEAR(runner->distanceTravelled, 60.0f, 2.0f);
}

}  // namespace
