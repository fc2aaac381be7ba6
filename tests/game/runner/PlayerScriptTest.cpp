// Runner motion: waiting for the start, walking the path, the speed tween, the end-of-path rules and
// the ground test that turns a runner with nothing under him into a ragdoll.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/scene/Assets.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/path/PathHolder.h"
#include "engine/platform/Haptics.h"
#include "engine/physics/colliders/BoxCollider.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "game/GameManager.h"
#include "hand/InputController.h"
#include "events/GameEvents.h"
#include "runner/PlayerScript.h"
#include "tests/game/TraceEvents.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/CaseNames.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kGroundLayer = 8;

// Over the shipped content, for the runner's animator.
class RunnerMotion : public cw::test::ContentFixture {
 protected:
  void SetUp() override {
    cw::Time::State().fixedDeltaTime = kDt;
    // The game controller sits on an inactive object so that it builds no level.
    cw::SceneObject* game = cw::SceneObject::Create("Game");
    game->SetActive(false);
    gm = game->AddComponent<GameManager>();
    gm->RegisterInstance();  // its object is inactive, so its OnCreate has not run
    gm->moveSpeed = 12.0f;

    // A straight path along +z from z = -10 to z = 40.
    track = cw::SceneObject::Create("Track");
    path = track->AddComponent<cw::PathHolder>();
    path->points = {{0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 40.0f}};
    path->MarkChanged();

    runner = cw::SceneObject::Create("Runner");
    player = runner->AddComponent<PlayerScript>();
    player->groundMask = cw::LayerMask::Of(kGroundLayer);
    skeleton = cw::SceneObject::Create("Hips", runner);
    skeleton->transform.SetLocalPosition({0.0f, 1.0f, 0.0f});
    bone = skeleton->AddComponent<cw::RigidBody>();
    skeleton->AddComponent<cw::BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
    skeleton->layer = 13;
    player->skeletonRoot = skeleton;
    player->skeletonPelvis = bone;

    cw::SceneObject* handObject = cw::SceneObject::Create("Hand", runner);
    handObject->transform.SetLocalPosition({0.0f, 1.0f, 5.0f});
    hand = handObject->AddComponent<InputController>();
    hand->rotateObject = cw::SceneObject::Create("Rotate", handObject);
    hand->locked = true;
  }
  void TearDown() override { gm->UnregisterInstance(); }

  // Solid ground on the ground layer: a slab whose top is at `top`, covering z from z0 to z1.
  void Ground(float top, float z0, float z1) {
    cw::SceneObject* g = cw::SceneObject::Create("Ground");
    g->layer = kGroundLayer;
    g->transform.SetPosition({0.0f, top - 0.5f, 0.5f * (z0 + z1)});
    g->AddComponent<cw::BoxCollider>()->size = {30.0f, 1.0f, z1 - z0};
  }

  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) world.Frame(kDt);
  }
  cw::Vec3 Position() const { return runner->transform.Position(); }

  cw::World world;
  GameManager* gm = nullptr;
  cw::SceneObject* track = nullptr;
  cw::PathHolder* path = nullptr;
  cw::SceneObject* runner = nullptr;
  PlayerScript* player = nullptr;
  cw::SceneObject* skeleton = nullptr;
  cw::RigidBody* bone = nullptr;
  InputController* hand = nullptr;
};

TEST_F(RunnerMotion, WaitsAtTheOriginUntilStartedThenWalksThePath) {
  Ground(0.0f, -20.0f, 60.0f);
  Frame();
  EXPECT_TRUE(bone->isKinematic);  // the ragdoll rides inertly until death

  player->Setup(path);
  EXPECT_NEAR(player->distanceTravelled, 10.0f, 1e-3f);
  EXPECT_FLOAT_EQ(player->speed, 12.0f);
  EXPECT_FLOAT_EQ(player->speedOG, 12.0f);
  EXPECT_EQ(player->inputController.Get(), hand);

  Frame(30);
  EXPECT_EQ(Position(), cw::Vec3(0.0f));
  EXPECT_NEAR(player->distanceTravelled, 10.0f, 1e-3f);

  player->StartRunning();
  EXPECT_FALSE(hand->locked);
  Frame();
  // The first step jumps to the path point at the start distance plus one step of walking.
  const int steps = world.PhysicsStepsLastFrame();
  ASSERT_GE(steps, 1);
  EXPECT_NEAR(player->distanceTravelled, 10.0f + 12.0f * kDt * static_cast<float>(steps), 1e-3f);
  EXPECT_NEAR(Position().z, player->distanceTravelled - 10.0f, 1e-3f);
  EXPECT_FALSE(player->isDead);

  Frame(59);
  EXPECT_NEAR(Position().z, player->distanceTravelled - 10.0f, 1e-3f);
  EXPECT_NEAR(Position().z, 12.0f, 0.3f);
}

TEST_F(RunnerMotion, ANewSpeedTweenReplacesTheRunningOne) {
  player->Setup(path);
  player->AdjustSpeed(30.0f, 1.0f);
  Frame(30);
  const float halfway = player->speed;
  EXPECT_GT(halfway, 12.0f);
  EXPECT_LT(halfway, 30.0f);

  // The second tween starts from the current speed and heads for its own target.
  player->AdjustSpeed(4.0f, 2.0f);
  Frame();
  EXPECT_LT(player->speed, halfway);

  // An instant change made meanwhile is overwritten at the tween's next update.
  player->AddSpeed(100.0f);
  Frame();
  EXPECT_LT(player->speed, halfway);

  // The first tween is gone, not merely outrun: with the second killed, nothing writes the speed.
  EXPECT_EQ(cw::Tween::KillId(PlayerScript::kSpeedTweenId), 1);
  const float held = player->speed;
  Frame(60);
  EXPECT_EQ(player->speed, held);

  player->AdjustSpeed(4.0f, 0.5f);
  Frame(40);
  EXPECT_FLOAT_EQ(player->speed, 4.0f);
  EXPECT_FALSE(cw::Tween::IsActiveId(PlayerScript::kSpeedTweenId));
}

TEST_F(RunnerMotion, CheckpointBoostAndItsEnd) {
  player->Setup(path);
  cw::SceneObject* streaks = cw::SceneObject::Create("Streaks", runner);
  streaks->SetActive(false);
  player->speedStreaks = streaks;

  player->CheckPointStart();
  EXPECT_TRUE(streaks->ActiveSelf());
  Frame(20);
  EXPECT_FLOAT_EQ(player->speed, 12.0f * 1.75f);

  player->CheckPointFinish();
  EXPECT_FALSE(streaks->ActiveSelf());
  Frame(130);
  EXPECT_FLOAT_EQ(player->speed, 12.0f);

  // Reaching a checkpoint without a boost keeps the base speed.
  player->CheckPointFinish();
  Frame(10);
  EXPECT_FLOAT_EQ(player->speed, 12.0f);
}

TEST_F(RunnerMotion, TheWalkCyclesPaceFollowsTheSpeedThroughABoostAndBack) {
  cw::SceneObject* character = cw::SceneObject::Create("Character", runner);
  cw::Animator* anim = character->AddComponent<cw::Animator>();
  anim->controller = cw::Assets::Load<cw::AnimatorController>("Anim/Runner/Character");
  ASSERT_TRUE(anim->controller);
  player->characterAnim = anim;
  player->Setup(path);

  player->CheckPointStart();
  Frame(20);
  EXPECT_FLOAT_EQ(anim->GetFloat("speedMultiplier"), 12.0f * 1.75f);
  player->CheckPointFinish();
  Frame(60);  // halfway through the 2 s ease back
  EXPECT_FLOAT_EQ(anim->GetFloat("speedMultiplier"), player->speed);
  EXPECT_LT(player->speed, 12.0f * 1.75f);
  Frame(80);
  EXPECT_FLOAT_EQ(player->speed, 12.0f);
  EXPECT_FLOAT_EQ(anim->GetFloat("speedMultiplier"), 12.0f);
}

struct EndCase {
  PlayerScript::EndOfPathInstruction rule;
  float travelled;  // distance along the 50-unit path after the walk
  float expectedZ;
  friend void PrintTo(const EndCase& c, std::ostream* os) {
    *os << cw::EnumNames<PlayerScript::EndOfPathInstruction>::names[static_cast<size_t>(c.rule)] << " after " << c.travelled;
  }
};

class RunnerPathEnd : public RunnerMotion, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RunnerPathEnd, SamplingFollowsTheEndRuleWhileTheDistanceGrows) {
  const EndCase c = GetParam();
  Ground(0.0f, -20.0f, 60.0f);
  player->end = c.rule;
  player->Setup(path);
  player->distanceTravelled = c.travelled - 12.0f * kDt;  // one step short of the distance
  player->StartRunning();
  world.Frame(kDt);
  ASSERT_EQ(world.PhysicsStepsLastFrame(), 1);
  EXPECT_NEAR(player->distanceTravelled, c.travelled, 1e-3f);
  EXPECT_NEAR(Position().z, c.expectedZ, 0.05f);
  EXPECT_FALSE(player->isDead);  // the ground test still runs, and finds the slab
}

INSTANTIATE_TEST_SUITE_P(Rules, RunnerPathEnd,
                         ::testing::Values(EndCase{PlayerScript::EndOfPathInstruction::Loop, 60.0f, 0.0f},
                                           EndCase{PlayerScript::EndOfPathInstruction::Stop, 60.0f, 40.0f},
                                           EndCase{PlayerScript::EndOfPathInstruction::Stop, 500.0f, 40.0f},
                                           EndCase{PlayerScript::EndOfPathInstruction::Reverse, 60.0f, 30.0f}),
                         cw::test::CaseName());

struct GroundCase {
  float top;  // world height of the ground surface
  bool dies;
  friend void PrintTo(const GroundCase& c, std::ostream* os) { *os << "ground at " << c.top; }
};

class RunnerGround : public RunnerMotion, public ::testing::WithParamInterface<GroundCase> {};

// Ground counts only between world heights 2 and -1, whatever the runner's own height.
TEST_P(RunnerGround, OnlyGroundInsideTheBandHoldsHim) {
  const GroundCase c = GetParam();
  Ground(c.top, -20.0f, 60.0f);
  player->Setup(path);
  player->StartRunning();
  gm->gameStarted = true;
  Frame(3);
  EXPECT_EQ(player->isDead, c.dies) << "ground at " << c.top;
  EXPECT_EQ(gm->gameStarted, !c.dies);
}

INSTANTIATE_TEST_SUITE_P(Heights, RunnerGround,
                         ::testing::Values(GroundCase{0.0f, false}, GroundCase{1.9f, false}, GroundCase{-0.9f, false},
                                           GroundCase{-1.5f, true}, GroundCase{2.5f, true}),
                         cw::test::CaseName());

TEST_F(RunnerMotion, WalkingOffTheGroundMakesHimARagdoll) {
  // Ground ends at z = 3; the ray also ignores a trigger volume on the ground layer beyond it.
  Ground(0.0f, -20.0f, 3.0f);
  cw::SceneObject* volume = cw::SceneObject::Create("Volume");
  volume->layer = kGroundLayer;
  volume->transform.SetPosition({0.0f, 0.0f, 10.0f});
  auto* trigger = volume->AddComponent<cw::BoxCollider>();
  trigger->size = {30.0f, 1.0f, 10.0f};
  trigger->isTrigger = true;

  const std::string tracePath = ::testing::TempDir() + "runner_fall_trace.jsonl";
  ASSERT_TRUE(cw::Trace::Open(tracePath));
  player->Setup(path);
  gm->gameStarted = true;
  player->StartRunning();
  Frame(10);
  EXPECT_FALSE(player->isDead);
  Frame(30);
  cw::Trace::Close();
  ASSERT_TRUE(player->isDead);

  const auto deaths = gametest::TraceEvents(tracePath, "runner_died");
  for (const auto& death : deaths) EXPECT_EQ(death.value("cause", ""), "fall");
  EXPECT_EQ(deaths.size(), 1u);
  std::remove(tracePath.c_str());
  EXPECT_FALSE(gm->gameStarted);
  EXPECT_TRUE(hand->locked);
  EXPECT_FALSE(bone->isKinematic);
  EXPECT_EQ(bone->collisionDetection, cw::CollisionDetection::Continuous);
  EXPECT_GT(Position().z, 3.0f);
  EXPECT_LT(Position().z, 3.0f + 12.0f * kDt * 2.0f);

  // Dead, he moves no more; the impulse throws the pelvis up and forward.
  const cw::Vec3 where = Position();
  Frame(5);
  EXPECT_EQ(Position(), where);
  EXPECT_GT(bone->Velocity().y + bone->Velocity().z, 0.0f);
}

TEST_F(RunnerMotion, SwitchingPathsMovesHimAtTheNextStep) {
  Ground(0.0f, -20.0f, 60.0f);
  cw::SceneObject* other = cw::SceneObject::Create("Other");
  other->transform.SetPosition({6.0f, 0.0f, 0.0f});
  auto* side = other->AddComponent<cw::PathHolder>();
  side->points = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 30.0f}};
  side->MarkChanged();

  player->Setup(path);
  player->StartRunning();
  Frame(30);
  const cw::Vec3 before = Position();
  player->SwitchPath(side);
  EXPECT_EQ(player->myPath.Get(), side);
  EXPECT_NEAR(player->distanceTravelled, before.z, 1e-3f);  // the nearest point of the new path
  EXPECT_EQ(Position(), before);                             // nothing moves until the next step
  world.Frame(kDt);
  EXPECT_NEAR(Position().x, 6.0f, 1e-3f);
  EXPECT_NEAR(Position().z, before.z + 12.0f * kDt, 1e-3f);
}

TEST_F(RunnerMotion, StandingStillTheGroundTestStillRunsButNotWithoutAPath) {
  player->Setup(path);
  gm->gameStarted = true;
  player->speed = 0.0f;
  player->StartRunning();
  player->myPath = nullptr;
  Frame(5);
  EXPECT_FALSE(player->isDead);  // no path: neither motion nor ground test

  player->SwitchPath(path);
  Frame(2);
  EXPECT_TRUE(player->isDead);  // no ground anywhere, speed 0 or not
}

}  // namespace

namespace {

// What the player sees of the runner's motion: how fast he turns into a bend, which walk cycle plays
// and for how long it fades in, how the speed eases, and the thump of his death.
class RunnerFeel : public RunnerMotion {
 protected:
  cw::Animator* Character() {
    cw::SceneObject* character = cw::SceneObject::Create("Character", runner);
    cw::Animator* anim = character->AddComponent<cw::Animator>();
    anim->controller = cw::Assets::Load<cw::AnimatorController>("Anim/Runner/Character");
    player->characterAnim = anim;
    return anim;
  }
  // Frames until the animator's cross-fade ends (at most `limit`).
  int FramesInTransition(cw::Animator* anim, int limit) {
    int n = 0;
    while (n < limit && anim->IsInTransition()) {
      Frame();
      ++n;
    }
    return n;
  }
};

TEST_F(RunnerFeel, HeTurnsTowardsTheTrackByFiveTimesWhatIsLeftPerSecond) {
  // The path heads along +x while he faces +z: each step turns him 5 * dt of what is left.
  path->points = {{-10.0f, 0.0f, 0.0f}, {40.0f, 0.0f, 0.0f}};
  path->MarkChanged();
  Ground(0.0f, -20.0f, 20.0f);
  player->Setup(path);
  player->StartRunning();
  int steps = 0;
  for (int i = 0; i < 6; ++i) {
    Frame();
    steps += world.PhysicsStepsLastFrame();
  }
  ASSERT_GE(steps, 3);
  const cw::Vec3 forward = runner->transform.Forward();
  const float yaw = glm::degrees(std::atan2(forward.x, forward.z));
  const float expected = 90.0f * (1.0f - std::pow(1.0f - 5.0f * kDt, static_cast<float>(steps)));
  EXPECT_NEAR(yaw, expected, 0.5f) << steps << " steps";
}

TEST_F(RunnerFeel, WalkFadesInOverAFifthOfASecondAtTheStart) {
  cw::Animator* anim = Character();
  ASSERT_TRUE(anim->controller);
  Ground(0.0f, -20.0f, 60.0f);  // without ground he falls, and a ragdoll's animator stops
  player->Setup(path);
  Frame();
  player->StartRunning();
  EXPECT_EQ(anim->CurrentStateName(), "Walk");
  EXPECT_TRUE(anim->IsInTransition());
  EXPECT_NEAR(FramesInTransition(anim, 400) * kDt, 0.2f, 1.5f * kDt);
}

TEST_F(RunnerFeel, ACheckpointRunsInAQuarterSecondAndWalksBackOverTwo) {
  cw::Animator* anim = Character();
  ASSERT_TRUE(anim->controller);
  Ground(0.0f, -20.0f, 60.0f);
  player->Setup(path);
  player->StartRunning();
  Frame(30);
  ASSERT_FALSE(anim->IsInTransition());

  player->CheckPointStart();
  EXPECT_EQ(anim->CurrentStateName(), "Run");
  // The pace is set at once, not a frame later by the speed tween.
  EXPECT_FLOAT_EQ(anim->GetFloat("speedMultiplier"), 12.0f * 1.75f);
  EXPECT_NEAR(FramesInTransition(anim, 400) * kDt, 0.25f, 1.5f * kDt);
  Frame(10);

  player->CheckPointFinish();
  EXPECT_EQ(anim->CurrentStateName(), "Walk");
  EXPECT_NEAR(FramesInTransition(anim, 400) * kDt, 2.0f, 1.5f * kDt);
}

TEST_F(RunnerFeel, AddedSpeedReachesTheWalkCycleAtOnce) {
  cw::Animator* anim = Character();
  ASSERT_TRUE(anim->controller);
  player->Setup(path);
  player->AddSpeed(3.0f);
  EXPECT_FLOAT_EQ(player->speed, 15.0f);
  EXPECT_FLOAT_EQ(anim->GetFloat("speedMultiplier"), 15.0f);
  player->AdjustSpeed(20.0f, 1.0f);
  Frame(10);
  EXPECT_FLOAT_EQ(anim->GetFloat("speedMultiplier"), player->speed);
  EXPECT_GT(player->speed, 15.0f);
}

TEST_F(RunnerFeel, EachSmashedVaseAddsFourTenthsToHisSpeedAndHisPace) {
  cw::Animator* anim = Character();
  ASSERT_TRUE(anim->controller);
  player->Setup(path);
  Frame();
  const float before = player->speed;
  cw::EventChannel<VaseSmashed>::Publish({"Vase", {}});
  EXPECT_NEAR(player->speed, before + 0.4f, 1e-5f);
  cw::EventChannel<VaseSmashed>::Publish({"Vase", {}});
  EXPECT_NEAR(player->speed, before + 0.8f, 1e-5f);
  EXPECT_FLOAT_EQ(anim->GetFloat("speedMultiplier"), player->speed);
}

TEST_F(RunnerFeel, SpeedChangesEaseOutQuadratically) {
  player->Setup(path);
  player->AdjustSpeed(30.0f, 1.0f);
  struct Sample {
    int frames;      // since the change
    float progress;  // out-quad of the elapsed share: 1 - (1 - s)^2
  } samples[] = {{15, 0.4375f}, {15, 0.75f}, {15, 0.9375f}};
  for (const auto& s : samples) {
    Frame(s.frames);
    EXPECT_NEAR(player->speed, 12.0f + 18.0f * s.progress, 0.15f) << "at " << s.progress;
  }
}

TEST_F(RunnerFeel, DeathIsAHeavyImpact) {
  struct Recorder : cw::Haptics::Backend {
    std::vector<std::pair<float, int>>* pulses;
    explicit Recorder(std::vector<std::pair<float, int>>* p) : pulses(p) {}
    bool Rumble(float strength, int milliseconds) override {
      pulses->emplace_back(strength, milliseconds);
      return true;
    }
  };
  std::vector<std::pair<float, int>> heavy, died;
  cw::Haptics::SetEnabled(true);
  cw::Haptics::UseBackend(std::make_unique<Recorder>(&heavy));
  cw::Haptics::Play(cw::HapticPreset::HeavyImpact);
  cw::Haptics::UseBackend(std::make_unique<Recorder>(&died));
  player->Setup(path);
  player->BecomeRagdoll(cw::Vec3(0.0f, 0.0f, 1.0f), "test");
  cw::Haptics::UseBackend(nullptr);
  cw::Haptics::Shutdown();
  ASSERT_EQ(heavy.size(), 1u);
  ASSERT_EQ(died.size(), 1u);
  EXPECT_EQ(died[0], heavy[0]);
}

}  // namespace
