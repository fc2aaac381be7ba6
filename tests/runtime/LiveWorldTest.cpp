// The world's live scene and tween service are what code reaches without being handed a world; with no
// world, tweens do nothing instead of reaching through a missing one.
#include <gtest/gtest.h>

#include "engine/runtime/World.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenService.h"

namespace cw {
namespace {

TEST(LiveWorld, TheNewestWorldIsLiveUntilItGoes) {
  ASSERT_EQ(Scene::Live(), nullptr);
  ASSERT_EQ(TweenService::Live(), nullptr);
  {
    World outer;
    EXPECT_EQ(Scene::Live(), &outer.GetScene());
    EXPECT_EQ(&Scene::Current(), &outer.GetScene());
    EXPECT_EQ(TweenService::Live(), &outer.Tweens());
    {
      World inner;
      EXPECT_EQ(Scene::Live(), &inner.GetScene());
      EXPECT_EQ(TweenService::Live(), &inner.Tweens());
      EXPECT_EQ(inner.GetScene().Scheduler(), &inner);
    }
    EXPECT_EQ(Scene::Live(), &outer.GetScene());
    EXPECT_EQ(TweenService::Live(), &outer.Tweens());
  }
  EXPECT_EQ(Scene::Live(), nullptr);
  EXPECT_EQ(TweenService::Live(), nullptr);
}

TEST(LiveWorld, ReleaseUnusedAsksEverySystem) {
  struct Counting : EngineSystem {
    int* released;
    explicit Counting(int* r) : released(r) {}
    void OnReleaseUnused() override { ++*released; }
  };
  struct Other : Counting {
    using Counting::Counting;
  };
  int released = 0;
  World world;
  world.AddSystem(std::make_unique<Counting>(&released));
  world.AddSystem(std::make_unique<Other>(&released));
  world.RunFor(0.1f);
  EXPECT_EQ(released, 0) << "frames alone release nothing";
  world.ReleaseUnused();
  EXPECT_EQ(released, 2);
}

TEST(LiveWorld, ATweenWithNoWorldNeverRuns) {
  float value = 1.0f;
  Tween::To<float>([&] { return value; }, [&](float v) { value = v; }, 5.0f, 0.1f);
  EXPECT_EQ(Tween::KillAll(), 1);  // kept by an idle service, never advanced
  {
    World world;  // a world made afterwards does not pick it up
    world.RunFor(0.5f);
  }
  EXPECT_FLOAT_EQ(value, 1.0f);
}

}  // namespace
}  // namespace cw
