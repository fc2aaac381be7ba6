// One instance reached from anywhere: the first registers, a second removes its own object, and the
// place is given up when the instance goes.
#include <gtest/gtest.h>

#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/SingletonComponent.h"

using namespace cw;

namespace {

struct Director : SingletonComponent<Director> {
  static constexpr InstanceDoor<Director> instance{};
  int created = 0;
  void OnCreate() override {
    if (!RegisterInstance()) return;
    ++created;
  }
};

TEST(SingletonComponent, TheFirstStaysASecondRemovesItsObjectAndThePlaceIsFreedWithTheInstance) {
  World world;
  EXPECT_EQ(Director::instance, nullptr);
  SceneObject* first = SceneObject::Create("First");
  Director* a = first->AddComponent<Director>();
  EXPECT_EQ(Director::instance, a);
  EXPECT_EQ(Director::instance->created, 1);
  EXPECT_TRUE(a->IsInstance());

  SceneObject* second = SceneObject::Create("Second");
  Director* b = second->AddComponent<Director>();
  EXPECT_EQ(b->created, 0);
  EXPECT_FALSE(b->IsInstance());
  EXPECT_TRUE(second->IsDestroying());
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(Director::instance, a);

  SceneObject::Destroy(first);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(Director::instance, nullptr);

  // With the place free a new one registers.
  Director* c = SceneObject::Create("Third")->AddComponent<Director>();
  EXPECT_EQ(Director::instance, c);
  c->UnregisterInstance();
  EXPECT_EQ(Director::instance, nullptr);
  EXPECT_TRUE(c->RegisterInstance());
  EXPECT_EQ(Director::instance.Get(), c);
}

TEST(SingletonComponent, ReadsAsNoneWhenTheWorldGoesWithoutDestroyingItFirst) {
  {
    World world;
    SceneObject::Create("Only")->AddComponent<Director>();
    EXPECT_NE(Director::instance, nullptr);
  }
  EXPECT_EQ(Director::instance, nullptr);
}

}  // namespace
