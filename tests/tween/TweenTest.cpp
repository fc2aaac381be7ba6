/*
 * Runs tweens inside a World and checks the values, transforms and callbacks they leave behind.
 * Each tween test makes its World first and then starts tweens through static calls that are not
 * handed it. Time moves only when the test calls Frame for one step or RunFor for a span.
 * Completion callbacks bump local counters or flags, which tell a tween that finished from one
 * that was killed or lost its target. The ease curves are checked alone, without a World.
 */
#include <gtest/gtest.h>

#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"

using namespace cw;

namespace {
constexpr float kDt = 1.0f / 60.0f;
}

TEST(Ease, EveryCurveRunsFromZeroToOne) {
  struct Case {
    Ease e;
    // The value at half time, which tells the curves apart: OutQuad gives 1 - 0.5^2 = 0.75,
    // OutCubic 1 - 0.5^3 = 0.875, InExpo 2^-5 = 0.03125. The two bounces mirror each other, so
    // their values add up to 1.
    float mid;
  } cases[] = {{Ease::Linear, 0.5f},     {Ease::InOutSine, 0.5f}, {Ease::OutQuad, 0.75f},
               {Ease::OutCubic, 0.875f}, {Ease::OutQuart, 0.9375f}, {Ease::OutBounce, 0.765625f},
               {Ease::InBounce, 0.234375f}, {Ease::InExpo, 0.03125f}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(Evaluate(c.e, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Evaluate(c.e, 1.0f), 1.0f);
    EXPECT_NEAR(Evaluate(c.e, 0.5f), c.mid, 1e-5f) << static_cast<int>(c.e);
  }
}

TEST(Tween, ReadsItsStartWhenItBeginsAndCompletesOnce) {
  World world;
  float value = 0.0f;
  int completed = 0;
  Tween::To<float>([&] { return value; }, [&](float v) { value = v; }, 10.0f, 0.5f)
      .SetEase(Ease::Linear)
      .OnComplete([&] { ++completed; });
  value = 4.0f;  // changed before the first update: the tween starts from here
  world.Frame(kDt);
  // One frame is 1/30 of the half second, so the value is 4 + 6/30 = 4.2; starting from the 0 held
  // at creation would give 0.33.
  EXPECT_NEAR(value, 4.0f + 6.0f * (kDt / 0.5f), 1e-4f);
  world.RunFor(0.6f);
  EXPECT_FLOAT_EQ(value, 10.0f);
  EXPECT_EQ(completed, 1);
}

TEST(Tween, KillsNeverComplete) {
  World world;
  auto* o = SceneObject::Create("o");
  int completed = 0;
  Tween::LocalMoveX(o, 5.0f, 1.0f).OnComplete([&] { ++completed; });
  Tween::LocalMoveY(o, 5.0f, 1.0f).SetId(44).OnComplete([&] { ++completed; });
  float f = 0;
  Tween::To<float>([&] { return f; }, [&](float v) { f = v; }, 1.0f, 1.0f).SetId(45);
  EXPECT_TRUE(Tween::IsActiveId(44));
  EXPECT_EQ(Tween::KillId(44), 1);
  EXPECT_FALSE(Tween::IsActiveId(44));
  // The Y move already went with id 44, so only the X move is left on o. The float tween has no
  // object and remains for KillAll.
  EXPECT_EQ(Tween::Kill(o), 1);
  EXPECT_EQ(Tween::KillAll(), 1);
  // Longer than the 1 s the tweens had. No frame ran before the kills, so the position is still
  // exactly zero.
  world.RunFor(1.5f);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(o->transform.LocalPosition(), Vec3(0.0f));
}

TEST(Tween, LoopsRestartOrGoBackAndForth) {
  World world;
  float a = 0, b = 0;
  Tween::To<float>([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
  Tween::To<float>([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
  world.RunFor(1.5f);
  // Both read 0.5 here, one climbing again and one coming back down; a quarter second later they
  // part, to 0.75 and 0.25.
  EXPECT_NEAR(a, 0.5f, 0.02f);
  EXPECT_NEAR(b, 0.5f, 0.02f);
  world.RunFor(0.25f);  // 1.75 s
  EXPECT_NEAR(a, 0.75f, 0.02f);
  EXPECT_NEAR(b, 0.25f, 0.02f);
  int n = 0;
  float c = 0;
  Tween::To<float>([&] { return c; }, [&](float v) { c = v; }, 1.0f, 0.2f).SetLoops(3).OnComplete([&] { ++n; });
  // Three loops of 0.2 s end at 0.6 s. The callback belongs to the whole tween, so it runs once
  // and not once a loop.
  world.RunFor(0.7f);
  EXPECT_EQ(n, 1);
  EXPECT_FLOAT_EQ(c, 1.0f);
}

TEST(Tween, EndsQuietlyWhenItsTargetIsGone) {
  World world;
  auto* o = SceneObject::Create("o");
  int completed = 0;
  Tween::Scale(o, 0.0f, 1.0f).OnComplete([&] { ++completed; });
  world.Frame(kDt);
  SceneObject::Destroy(o);
  world.RunFor(1.5f);
  EXPECT_EQ(completed, 0);
}

TEST(Tween, RotationsTurnTheShortestWayOrByAGivenTurn) {
  World world;
  auto* o = SceneObject::Create("o");
  o->transform.SetLocalEuler({0, 350, 0});
  Tween::LocalRotate(o, Vec3(0, 10, 0), 1.0f).SetEase(Ease::Linear);
  world.RunFor(0.5f);
  float y = o->transform.LocalEuler().y;
  EXPECT_TRUE(y > 359.0f || y < 1.0f) << y;  // through 0, not back through 180
  auto* f = SceneObject::Create("flag");
  f->transform.SetLocalEuler({0, 30, 0});
  Tween::LocalRotateBy(f, {0, -90, 0}, 0.3f, RotateSpace::Self);
  world.RunFor(0.4f);
  // 30 - 90 = -60, which reads back as 300.
  EXPECT_NEAR(f->transform.LocalEuler().y, 300.0f, 1e-2f);
}

TEST(Tween, ShakeReturnsHomeAndLastsItsDuration) {
  World world;
  auto* o = SceneObject::Create("o");
  o->transform.SetLocalPosition({1, 2, 3});
  bool done = false;
  Tween::ShakeLocalPosition(o, 0.75f, 0.25f, 100, 10, false, true).OnComplete([&] { done = true; });
  world.RunFor(0.3f);
  EXPECT_GT(glm::length(o->transform.LocalPosition() - Vec3(1, 2, 3)), 0.0f);
  EXPECT_LE(glm::length(o->transform.LocalPosition() - Vec3(1, 2, 3)), 0.25f + 1e-4f);
  // 0.7 s in all, just short of the 0.75 s duration; the next 0.1 s passes it.
  world.RunFor(0.4f);
  EXPECT_FALSE(done);
  world.RunFor(0.1f);
  EXPECT_TRUE(done);
  EXPECT_EQ(o->transform.LocalPosition(), Vec3(1, 2, 3));
}

TEST(Tween, PathLoopsAtConstantSpeed) {
  World world;
  auto* o = SceneObject::Create("o");
  std::vector<Vec3> pts = {{60, -40, 0}, {95, 0, 0}, {60, 40, 0}, {0, 0, 0}, {-60, -40, 0}, {-95, 0, 0}, {-60, 40, 0}, {0, 0, 0}};
  Tween::LocalPath(o, pts, 2.0f).SetEase(Ease::Linear).SetLoops(-1);
  world.Frame(kDt);
  Vec3 prev = o->transform.LocalPosition();
  float minStep = 1e9f, maxStep = 0;
  // With the frame before the loop this is 101 frames, or 1.68 s, so no measured step crosses the
  // end of the 2 s lap.
  for (int i = 0; i < 100; ++i) {
    world.Frame(kDt);
    float s = glm::length(o->transform.LocalPosition() - prev);
    prev = o->transform.LocalPosition();
    minStep = std::min(minStep, s);
    maxStep = std::max(maxStep, s);
  }
  EXPECT_LT(maxStep / minStep, 1.35f);  // about constant speed
  world.RunFor(2.0f - 101 * kDt + 1e-3f);  // one lap ends where it began
  EXPECT_LT(glm::length(o->transform.LocalPosition()), maxStep * 1.5f);  // within about a frame's travel
}

TEST(Tween, SequencePlaysStepsInOrder) {
  World world;
  float alpha = 0.0f;
  auto step = [&](float to) {
    return Tween::Make<float>([&] { return alpha; }, [&](float v) { alpha = v; }, to, 0.15f);
  };
  TweenSequence& s = Tween::NewSequence();
  s.Append(step(0.9f)).Append(step(0.7f)).Append(step(0.0f));
  s.SetId(44);
  EXPECT_NEAR(s.Duration(), 0.45f, 1e-6f);
  world.RunFor(0.15f);  // nine frames exactly: the first step has just ended
  EXPECT_NEAR(alpha, 0.9f, 0.05f);
  world.RunFor(0.15f);
  EXPECT_NEAR(alpha, 0.7f, 0.05f);
  // 0.5 s in all, past the 0.45 s of the three steps, so the sequence has ended and its id is
  // free.
  world.RunFor(0.2f);
  EXPECT_FLOAT_EQ(alpha, 0.0f);
  EXPECT_FALSE(Tween::IsActiveId(44));
}
