/*
 * Runs coroutine sequences on a component in a live World and records the frame in which each step
 * was reached, so that timing can be checked afterwards. A started sequence runs at once up to its
 * first co_await and then advances only as the world steps frames. The World is made before the
 * objects, and its frame count starts at 0. Stopping a sequence, or deactivating or destroying its
 * object, ends it before its later steps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"

using namespace cw;

namespace {
// A fixed step turns waits into whole frames: 0.1 s is 6 frames at normal speed.
constexpr float kDt = 1.0f / 60.0f;

struct Runner : Component {
  std::vector<std::pair<int, int64_t>> marks;  // (step, frame)
  int finished = 0;
  bool called = false;
  void Mark(int step) { marks.emplace_back(step, Time::frameCount()); }

  // finished goes up only after both waits, so a sequence stopped on the way leaves it unchanged.
  Sequence Waits(float seconds) {
    Mark(0);
    co_await Wait(seconds);
    Mark(1);
    co_await NextFrame();
    Mark(2);
    ++finished;
  }
  Sequence Child() {
    co_await Wait(0.1f);
    Mark(10);
  }
  // Child runs as a sequence of its own, and Parent resumes once the handle's sequence has ended.
  Sequence Parent() {
    SequenceHandle h = StartSequence(Child());
    co_await h;
    Mark(11);
  }
  Sequence StopsItself() {
    Mark(20);
    // A plain call cannot suspend a C++ coroutine, so the body still runs on to the next co_await;
    // having been stopped, it is not resumed from there.
    StopAllSequences();
    co_await NextFrame();
    Mark(21);  // never reached
  }
  void Called() { called = true; }
  // Registering the method under a text name is what lets Invoke find it by that name.
  static void Reflect(TypeBuilder<Runner>& t) { t.Method("Called", &Runner::Called); }
};

// Gives the frame of the first mark for the step, or -1 if it was not reached; real frames start
// at 0, so the two cannot be confused.
int64_t FrameOf(const Runner& r, int step) {
  for (auto& [s, f] : r.marks) {
    if (s == step) return f;
  }
  return -1;
}
}  // namespace

TEST(Sequence, RunsAtOnceUpToItsFirstWaitThenWaitsGameTime) {
  World world;
  auto* r = SceneObject::Create("o")->AddComponent<Runner>();
  r->StartSequence(r->Waits(0.1f));
  EXPECT_EQ(FrameOf(*r, 0), 0);  // ran in the calling frame
  // Five frames make about 0.083 s, still short of the 0.1 s wait.
  for (int i = 0; i < 5; ++i) world.Frame(kDt);
  EXPECT_EQ(FrameOf(*r, 1), -1);
  world.Frame(kDt);  // 6 frames = 0.1 s
  EXPECT_EQ(FrameOf(*r, 1), 6);
  world.Frame(kDt);
  EXPECT_EQ(FrameOf(*r, 2), 7);
  EXPECT_EQ(r->finished, 1);
  EXPECT_EQ(world.SequenceCount(), 0u);
}

TEST(Sequence, AZeroWaitStillTakesOneFrame) {
  World world;
  auto* r = SceneObject::Create("o")->AddComponent<Runner>();
  r->StartSequence(r->Waits(0.0f));
  EXPECT_EQ(FrameOf(*r, 1), -1);
  world.Frame(kDt);
  EXPECT_EQ(FrameOf(*r, 1), 1);
}

TEST(Sequence, WaitsFollowTheTimeScale) {
  World world;
  auto* r = SceneObject::Create("o")->AddComponent<Runner>();
  // At half speed a frame adds 1/120 s of game time, so the 0.1 s wait takes 12 frames instead of
  // 6.
  Time::SetTimeScale(0.5f);
  r->StartSequence(r->Waits(0.1f));
  for (int i = 0; i < 11; ++i) world.Frame(kDt);
  EXPECT_EQ(FrameOf(*r, 1), -1);
  world.Frame(kDt);
  EXPECT_EQ(FrameOf(*r, 1), 12);
}

TEST(Sequence, WaitsForAnotherSequence) {
  World world;
  auto* r = SceneObject::Create("o")->AddComponent<Runner>();
  r->StartSequence(r->Parent());
  world.RunFor(0.2f);
  EXPECT_GT(FrameOf(*r, 10), 0);
  // The parent may go on in the very frame the child ends or in a later one, so equality is
  // allowed.
  EXPECT_GE(FrameOf(*r, 11), FrameOf(*r, 10));
}

TEST(Sequence, StopOneStopAllAndStopSelf) {
  World world;
  auto* r = SceneObject::Create("o")->AddComponent<Runner>();
  SequenceHandle a = r->StartSequence(r->Waits(0.05f));
  r->StartSequence(r->Waits(0.05f));
  // Both sequences have the same wait; stopping one by its handle must leave the other, so
  // finished reaches 1 and not 2.
  r->StopSequence(a);
  EXPECT_FALSE(world.IsSequenceRunning(a.id));
  world.RunFor(0.2f);
  EXPECT_EQ(r->finished, 1);
  r->StartSequence(r->Waits(0.05f));
  r->StopAllSequences();
  world.RunFor(0.2f);
  EXPECT_EQ(r->finished, 1);
  r->StartSequence(r->StopsItself());
  world.RunFor(0.1f);
  EXPECT_EQ(FrameOf(*r, 21), -1);
  EXPECT_EQ(world.SequenceCount(), 0u);
}

TEST(Sequence, EndsWithItsComponentAndWhenDeactivated) {
  World world;
  auto* o = SceneObject::Create("o");
  auto* r = o->AddComponent<Runner>();
  r->StartSequence(r->Waits(0.05f));
  o->SetActive(false);
  // Checked before any frame runs: deactivating ends the sequence at once.
  EXPECT_EQ(world.SequenceCount(), 0u);
  o->SetActive(true);
  r->StartSequence(r->Waits(0.05f));
  SceneObject::Destroy(o);
  world.RunFor(0.2f);  // must not touch the freed component
  EXPECT_EQ(world.SequenceCount(), 0u);
}

TEST(Sequence, DelayedCallRunsOnceByName) {
  World world;
  auto* r = SceneObject::Create("o")->AddComponent<Runner>();
  // One frame passes first, so the delay has to count from the moment of the call and not from
  // time 0.
  world.Frame(kDt);
  r->Invoke("Called", 0.5f);
  // 0.45 s falls short of the 0.5 s delay, and the further 0.1 s below goes past it.
  world.RunFor(0.45f);
  EXPECT_FALSE(r->called);
  world.RunFor(0.1f);
  EXPECT_TRUE(r->called);
}
