// Drawing between physics steps: an object moved step by step is drawn blended from its pose before
// the last step to the pose after it, by how far the frame lies past that step; logic reads the real
// pose; moves by anything else show at once.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/runtime/World.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

using namespace cw;

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Moves its object along x by `stride` and turns it by `turn` degrees about y every physics step,
// as the runner does.
struct Strider : Component {
  float stride = 1.0f;
  float turn = 0.0f;
  void OnPhysicsStep() override {
    Transform& t = transform();
    const Vec3 before = t.Position();
    const Quat beforeRotation = t.Rotation();
    t.SetPose(before + Vec3(stride, 0.0f, 0.0f), glm::angleAxis(glm::radians(turn), kUp) * beforeRotation);
    t.MarkStepped(before, beforeRotation);
  }
};

class StepPoseTest : public ::testing::Test {
 public:  // the cases below act on the fixture from plain functions
  void SetUp() override {
    Time::State().fixedDeltaTime = kStep;
    Time::State().keepStepPoses = true;
    runner = SceneObject::Create("runner");
    strider = runner->AddComponent<Strider>();
    rider = SceneObject::Create("rider");
    rider->transform.SetParent(runner, false);
    rider->transform.SetLocalPosition(Vec3(0.0f, 0.0f, 2.0f));
  }

  void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
  }

  World world;  // resets the clock
  SceneObject* runner = nullptr;
  Strider* strider = nullptr;
  SceneObject* rider = nullptr;
};

}  // namespace

// At 120 frames a second every other frame has no step: those frames are drawn halfway between the
// last two step poses, the others at the pose before the last step; logic always reads the real pose.
TEST_F(StepPoseTest, FramesBetweenStepsAreDrawnAtTheBlend) {
  const float frame = kStep / 2.0f;
  world.Frame(kStep);  // the first step
  int steppedFrames = 1;
  for (int i = 0; i < 12; ++i) {
    world.Frame(frame);
    const double sinceStep = Time::State().time - Time::State().fixedTime;
    const float f = Time::stepFraction();
    EXPECT_NEAR(f, sinceStep / kStep, 1e-3) << "frame " << i;
    const Vec3 real = runner->transform.Position();
    const Vec3 drawn = runner->transform.DrawnPosition();
    // One unit per step: the real pose stands at the step count, the drawn one `f` of a step after
    // the step before.
    ExpectNear(real, Vec3(static_cast<float>(world.PhysicsStepsLastFrame() > 0 ? ++steppedFrames : steppedFrames), 0, 0));
    ExpectNear(drawn, Vec3(real.x - 1.0f + f, 0.0f, 0.0f));
    EXPECT_GE(drawn.x, real.x - 1.0f);
    EXPECT_LE(drawn.x, real.x);
    // What rides under it is drawn moved by the same blend.
    ExpectNear(rider->transform.DrawnPosition() - drawn, rider->transform.Position() - real);
    Mat4 scratch;
    ExpectNear(Vec3(rider->transform.DrawnLocalToWorld(scratch)[3]), drawn + Vec3(0, 0, 2));
  }
  EXPECT_EQ(steppedFrames, 7);
  EXPECT_NEAR(runner->transform.Position().x, 7.0f, 1e-4f);
}

// A turn is blended too, and the rider swings round with it.
TEST_F(StepPoseTest, RotationIsBlendedAndCarriesWhatRidesUnder) {
  strider->stride = 0.0f;
  strider->turn = 90.0f;
  world.Frame(kStep);            // one step: turned 90 degrees
  world.Frame(kStep / 2.0f);     // half a step on, no step
  ASSERT_EQ(world.PhysicsStepsLastFrame(), 0);
  ASSERT_NEAR(Time::stepFraction(), 0.5f, 1e-3f);
  Vec3 p;
  Quat q;
  runner->transform.DrawnPose(p, q);
  EXPECT_NEAR(glm::degrees(glm::angle(q)), 45.0f, 0.1f);
  EXPECT_NEAR(glm::degrees(glm::angle(runner->transform.Rotation())), 90.0f, 0.1f);
  // 2 units ahead turned 45 degrees right of forward.
  const float s = 2.0f * std::sqrt(0.5f);
  ExpectNear(rider->transform.DrawnPosition(), Vec3(s, 0.0f, s));
  ExpectNear(rider->transform.Position(), Vec3(2.0f, 0.0f, 0.0f));
}

// A teleport, a move by code or a step that did not move the object shows the real pose at once:
// nothing is smeared from where it was.
TEST_F(StepPoseTest, OtherMovesAndStillStepsShowTheRealPose) {
  struct Case {
    const char* what;
    void (*act)(StepPoseTest&);
  };
  const Case cases[] = {
      {"teleport by code", [](StepPoseTest& t) { t.runner->transform.SetPosition(Vec3(100.0f, 0.0f, 0.0f)); }},
      {"a parent moved", [](StepPoseTest& t) {
         SceneObject* base = SceneObject::Create("base");
         t.runner->transform.SetParent(base);
         base->transform.SetPosition(Vec3(0.0f, 5.0f, 0.0f));
       }},
      {"a step without a move", [](StepPoseTest& t) {
         t.strider->SetEnabled(false);
         t.world.Frame(kStep / 2.0f);  // completes a step that leaves the object where it is
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (SceneObject* o : {runner, rider}) o->transform.SetParent(nullptr);
    rider->transform.SetParent(runner, false);
    rider->transform.SetLocalPosition(Vec3(0.0f, 0.0f, 2.0f));
    strider->SetEnabled(true);
    world.Frame(kStep);
    world.Frame(kStep / 2.0f);  // halfway to the next step: drawn behind the real pose
    ASSERT_GT(glm::distance(runner->transform.DrawnPosition(), runner->transform.Position()), 0.1f);
    c.act(*this);
    ExpectNear(runner->transform.DrawnPosition(), runner->transform.Position());
    ExpectNear(rider->transform.DrawnPosition(), rider->transform.Position());
    world.Frame(kStep / 2.0f);  // catch up with the steps
  }
}

// The next step after a teleport blends from where the teleport put it, not from before.
TEST_F(StepPoseTest, AStepAfterATeleportBlendsFromTheNewPlace) {
  world.Frame(kStep);
  runner->transform.SetPosition(Vec3(50.0f, 0.0f, 0.0f));
  world.Frame(kStep / 2.0f);  // no step
  world.Frame(kStep / 2.0f);  // the step: from 50 to 51
  world.Frame(kStep / 2.0f);  // halfway on
  ExpectNear(runner->transform.Position(), Vec3(51.0f, 0.0f, 0.0f));
  ExpectNear(runner->transform.DrawnPosition(), Vec3(50.5f, 0.0f, 0.0f));
}

// A change of scale alone (a piece shrinking away between steps) is no move: the blend goes on.
TEST_F(StepPoseTest, AScaleChangeKeepsTheBlend) {
  world.Frame(kStep);
  world.Frame(kStep / 2.0f);
  runner->transform.SetLocalScale(Vec3(0.5f));
  ExpectNear(runner->transform.DrawnPosition(), Vec3(0.5f, 0.0f, 0.0f));
  // The rider's real place shrinks in towards the runner; the blend moves it as it moves him.
  ExpectNear(rider->transform.DrawnPosition(), Vec3(0.5f, 0.0f, 1.0f));
}

// Without drawing (headless) nothing is kept and the drawn pose is the real one.
TEST_F(StepPoseTest, NothingIsKeptWhenFramesAreNotDrawn) {
  Time::State().keepStepPoses = false;
  world.Frame(kStep);
  world.Frame(kStep / 2.0f);
  ExpectNear(runner->transform.DrawnPosition(), runner->transform.Position());
  Mat4 scratch;
  EXPECT_EQ(&rider->transform.DrawnLocalToWorld(scratch), &rider->transform.LocalToWorld());
}
