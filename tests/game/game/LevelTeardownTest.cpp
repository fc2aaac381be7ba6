// The shipped scene going from one level to the next: the old level leaves the scene in the frame the
// player asks for the next build and its memory is given back over the frames after, behind the loading
// screen. From that frame on nothing of it may run, collide or be drawn, and the player's requests in
// the meantime wait for the build under way.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/path/PathHolder.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/physics/colliders/SphereCollider.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "events/GameEvents.h"
#include "level/LevelCreator.h"
#include "tests/game/game/FlowFixture.h"
#include "tests/support/ContentScope.h"

using namespace flowtest;

namespace {
// Counts the frame callbacks it gets, wherever it is put; the count outlives the component.
int probeCalls = 0;
struct TeardownProbe : cw::Component {
  void OnUpdate() override { ++probeCalls; }
  void OnLateUpdate() override { ++probeCalls; }
  void OnPhysicsStep() override { ++probeCalls; }
};

class LevelTeardownTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    cw::Assets::SetRoot(cw::test::ShippedContent());
    auto scene = cw::Assets::Load<cw::SceneAsset>("Scenes/Main");
    ASSERT_NE(scene, nullptr);
    scene->Instantiate();
    game = GameManager::instance;
    ASSERT_NE(game, nullptr);
    creator = game->levelCreator.Get();
    ASSERT_NE(creator, nullptr);
    world->Frame(kDt);  // the game controller starts the first build before its first frame
    FinishBuild();
  }

  void FinishBuild() {
    for (int i = 0; i < 60 * 60 && creator->IsBuilding(); ++i) world->Frame(kDt);
    ASSERT_FALSE(creator->IsBuilding());
  }
  bool LoadingScreenShows() const {
    UIMainMenuCanvas* menu = UIManager::instance ? UIManager::instance->uIMainMenuCanvas.Get() : nullptr;
    return menu && menu->loadingScreen && menu->loadingScreen->ActiveInHierarchy();
  }
  // Every component of a kind in the scene (runners, paths: the track's and the end platform's).
  template <class T>
  size_t InScene() const {
    size_t n = 0;
    for (cw::SceneObject* root : world->GetScene().RootObjects()) n += root->GetComponentsInChildren<T>(true).size();
    return n;
  }

  GameManager* game = nullptr;
  LevelCreator* creator = nullptr;
};
}  // namespace

TEST_F(LevelTeardownTest, TheOldLevelLeavesAtOnceAndIsFreedBehindTheLoadingScreen) {
  cw::PathHolder* path = creator->Built().path.Get();
  ASSERT_NE(path, nullptr);
  const cw::Vec3 middle = path->PointAtDistance(0.5f * path->Length());
  const float reach = path->Length();
  ASSERT_FALSE(cw::Physics::OverlapSphere(middle, reach, cw::LayerMask::All()).empty());
  std::set<const cw::MeshRenderer*> oldRenderers;
  for (const cw::MeshRenderer* r : cw::RenderRegistry<cw::MeshRenderer>::All()) {
    if (cw::RenderRegistry<cw::MeshRenderer>::IsDrawn(r)) oldRenderers.insert(r);
  }
  ASSERT_FALSE(oldRenderers.empty());
  // A ball, no part of any level, resting on the old road where the runner starts.
  cw::RaycastHit road;
  const cw::Vec3 start = creator->Built().runner->Owner()->transform.Position();
  ASSERT_TRUE(cw::Physics::Raycast(start + cw::Vec3(0.0f, 10.0f, 0.0f), cw::Vec3(0.0f, -1.0f, 0.0f), road, 30.0f,
                                   cw::LayerMask::All()));
  cw::SceneObject* ball = cw::SceneObject::Create("Ball");
  ball->transform.SetPosition(road.point + cw::Vec3(0.0f, 0.5f, 0.0f));
  ball->AddComponent<cw::SphereCollider>()->radius = 0.5f;
  auto* ballBody = ball->AddComponent<cw::RigidBody>();
  for (int i = 0; i < 10; ++i) world->Frame(kDt);
  ASSERT_LT(std::abs(ballBody->Velocity().y), 0.2f) << "the ball should rest on the road";
  path->Owner()->AddComponent<TeardownProbe>();
  creator->Built().runner->Owner()->AddComponent<TeardownProbe>();
  world->Frame(kDt);
  ASSERT_GT(probeCalls, 0);
  const size_t readyBefore = TraceEvents("level_ready").size();
  const size_t paths = InScene<cw::PathHolder>();
  ASSERT_EQ(InScene<PlayerScript>(), 1u);

  // The fail screen's retry, as the player taps it.
  cw::EventChannel<LevelRetryRequested>::Publish({});
  const int callsAtRequest = probeCalls;
  ASSERT_TRUE(LoadingScreenShows());
  world->Frame(kDt);
  EXPECT_GT(world->GetScene().RetiredCount(), cw::Scene::kFreedPerFrame) << "a level this size goes over frames";

  int frames = 0;
  size_t lastRetired = world->GetScene().RetiredCount();
  for (; frames < 60 * 60 && creator->IsBuilding(); ++frames) {
    if (!creator->Built().path) {
      // The new track is not there yet: whatever the physics and the renderer see is the old level's.
      for (const cw::Collider* c : cw::Physics::OverlapSphere(middle, reach, cw::LayerMask::All())) {
        EXPECT_EQ(c->Owner(), ball) << "frame " << frames << ": " << c->Owner()->name << " of the old level";
      }
      for (const cw::MeshRenderer* r : cw::RenderRegistry<cw::MeshRenderer>::All()) {
        EXPECT_FALSE(cw::RenderRegistry<cw::MeshRenderer>::IsDrawn(r) && oldRenderers.count(r)) << "frame " << frames;
      }
      EXPECT_EQ(InScene<PlayerScript>(), 0u) << "frame " << frames;
      // The physics world holds the ball alone, and the ball falls freely from the frame of the request.
      EXPECT_EQ(cw::PhysicsWorld::Get()->Bullet().getNumCollisionObjects(), 1) << "frame " << frames;
      EXPECT_LT(ballBody->Velocity().y, 0.01f - 0.9f * 9.81f * kDt * static_cast<float>(frames)) << "frame " << frames;
    } else {
      EXPECT_EQ(world->GetScene().RetiredCount(), 0u) << "the new level came before the old one was freed";
    }
    EXPECT_TRUE(LoadingScreenShows()) << "frame " << frames;
    EXPECT_EQ(probeCalls, callsAtRequest) << "the old level ran at frame " << frames;
    EXPECT_LE(world->GetScene().RetiredCount(), lastRetired);
    lastRetired = world->GetScene().RetiredCount();
    world->Frame(kDt);
  }
  ASSERT_FALSE(creator->IsBuilding());
  EXPECT_FALSE(LoadingScreenShows());
  EXPECT_EQ(world->GetScene().RetiredCount(), 0u);
  EXPECT_EQ(TraceEvents("level_ready").size(), readyBefore + 1);
  EXPECT_EQ(InScene<PlayerScript>(), 1u);
  EXPECT_EQ(InScene<cw::PathHolder>(), paths);
  EXPECT_FALSE(cw::Physics::OverlapSphere(middle, reach, cw::LayerMask::All()).empty()) << "the new level collides";
}

TEST_F(LevelTeardownTest, RequestsDuringTheTeardownWaitForTheBuildAndOneLevelIsBuilt) {
  const size_t readyBefore = TraceEvents("level_ready").size();
  const int32_t levelBefore = game->currentLevel;
  const size_t paths = InScene<cw::PathHolder>();
  cw::EventChannel<NextLevelRequested>::Publish({});
  world->Frame(kDt);
  ASSERT_GT(world->GetScene().RetiredCount(), 0u);
  // The player taps again while the old level is still being freed: a retry, then another next.
  cw::EventChannel<LevelRetryRequested>::Publish({});
  world->Frame(kDt);
  cw::EventChannel<NextLevelRequested>::Publish({});
  ASSERT_GT(world->GetScene().RetiredCount(), 0u) << "the requests must come while the old level is still being freed";
  FinishBuild();
  EXPECT_EQ(TraceEvents("level_build_busy").size(), 2u);
  EXPECT_EQ(TraceEvents("level_ready").size(), readyBefore + 1);
  EXPECT_EQ(world->GetScene().RetiredCount(), 0u);
  EXPECT_EQ(InScene<PlayerScript>(), 1u);
  EXPECT_EQ(InScene<cw::PathHolder>(), paths);
  EXPECT_EQ(game->currentLevel, levelBefore) << "building again moves no level on";
  for (int i = 0; i < 30; ++i) world->Frame(kDt);
  EXPECT_FALSE(creator->IsBuilding()) << "a refused request started a build of its own later";
  EXPECT_EQ(TraceEvents("level_ready").size(), readyBefore + 1);
}

TEST_F(LevelTeardownTest, TheNextLevelIsReadWhileTheCompleteScreenShows) {
  const std::string next = LevelDefiner::PathOf(game->LevelNameForPosition(game->currentLevelActual + 1));
  ASSERT_FALSE(cw::Assets::IsLoaded(next)) << "the next level must not be read before the level is won";
  game->ShowLevelComplete(GameManager::kCompleteScreenDelay);
  for (int i = 0; i < 120; ++i) world->Frame(kDt);
  // Read while the result shows, so the frame of the next button does not parse it on top of the teardown.
  EXPECT_TRUE(cw::Assets::IsLoaded(next));
  cw::EventChannel<NextLevelRequested>::Publish({});
  FinishBuild();
  EXPECT_EQ(TraceEvents("level_ready").back().value("name", ""), game->LevelNameForPosition(game->currentLevelActual));
  EXPECT_EQ(Store().GetInt("Level", 0), game->currentLevel) << "the progress was saved before the build";
}
