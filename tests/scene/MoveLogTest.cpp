// The log of moved transforms: each watched transform is noted once per move until the log is
// taken, moves of an ancestor count, a transform lists its watchers, and one that loses its last
// watcher or goes leaves the log.
#include <gtest/gtest.h>

#include <vector>

#include "engine/runtime/World.h"
#include "engine/scene/MoveLog.h"
#include "engine/scene/SceneObject.h"

using namespace cw;

namespace {

class MoveLogTest : public ::testing::Test {
 protected:
  std::vector<Transform*> Taken() {
    std::vector<Transform*> out;
    log.Take(out);
    return out;
  }
  World world;
  MoveLog log;
  MoveWatcher w1, w2, w3, w4;
};

TEST_F(MoveLogTest, NotesEachWatchedMoveOnceUntilTaken) {
  SceneObject* a = SceneObject::Create("A");
  SceneObject* b = SceneObject::Create("B");
  SceneObject* idle = SceneObject::Create("Unwatched");
  a->transform.Watch(log, w1);
  b->transform.Watch(log, w2);
  EXPECT_TRUE(log.Empty());
  b->transform.SetPosition(Vec3(1.0f));
  a->transform.SetPosition(Vec3(2.0f));
  b->transform.SetPosition(Vec3(3.0f));
  idle->transform.SetPosition(Vec3(4.0f));
  EXPECT_EQ(Taken(), (std::vector<Transform*>{&b->transform, &a->transform}));
  EXPECT_TRUE(log.Empty());
  EXPECT_TRUE(Taken().empty());
  a->transform.SetLocalScale(Vec3(2.0f));
  EXPECT_EQ(Taken(), std::vector<Transform*>{&a->transform});
}

TEST_F(MoveLogTest, AnAncestorsMoveIsNotedForTheWatchedObjectsBelow) {
  SceneObject* top = SceneObject::Create("Top");
  SceneObject* mid = SceneObject::Create("Mid", top);
  SceneObject* leaf = SceneObject::Create("Leaf", mid);
  leaf->transform.Watch(log, w1);
  // A move is noted when it gives a new version: below a move, that is once the pose was read since
  // (the watcher reads what it is told of).
  (void)leaf->transform.Position();
  top->transform.SetPosition(Vec3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(Taken(), std::vector<Transform*>{&leaf->transform});
  (void)leaf->transform.Position();
  mid->transform.SetParent(nullptr);
  EXPECT_EQ(Taken(), std::vector<Transform*>{&leaf->transform});
}

TEST_F(MoveLogTest, EachWatcherIsListedAndWhatLeavesIsDropped) {
  SceneObject* o = SceneObject::Create("Twice");
  SceneObject* gone = SceneObject::Create("Gone");
  SceneObject* kept = SceneObject::Create("Kept");
  o->transform.Watch(log, w1);
  o->transform.Watch(log, w2);  // a body and its collider
  gone->transform.Watch(log, w3);
  kept->transform.Watch(log, w4);
  EXPECT_EQ(o->transform.FirstWatcher(), &w2);
  EXPECT_EQ(w2.nextWatcher, &w1);
  o->transform.Unwatch(w2);
  EXPECT_EQ(o->transform.FirstWatcher(), &w1);
  gone->transform.SetPosition(Vec3(1.0f));
  o->transform.SetPosition(Vec3(1.0f));  // still watched once
  kept->transform.SetPosition(Vec3(1.0f));
  log.Drop(kept->transform);
  SceneObject::Destroy(gone);
  world.Frame(0.0f);
  EXPECT_EQ(Taken(), std::vector<Transform*>{&o->transform});
  o->transform.Unwatch(w1);
  EXPECT_EQ(o->transform.WatchingLog(), nullptr);
  EXPECT_EQ(o->transform.FirstWatcher(), nullptr);
  o->transform.SetPosition(Vec3(2.0f));
  EXPECT_TRUE(Taken().empty());
  kept->transform.SetPosition(Vec3(2.0f));  // dropped once, still watched
  EXPECT_EQ(Taken(), std::vector<Transform*>{&kept->transform});
}

}  // namespace
