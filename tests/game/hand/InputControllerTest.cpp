// Hand steering: the relative drag and its caps, the reach that widens forward, idling, the far-limit
// warning and what a lock or a stopped game does to it. Touches go through the engine's input queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "game/GameManager.h"
#include "hand/GrabbableObject.h"
#include "hand/InputController.h"
#include "tests/support/CaseNames.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class HandSteering : public ::testing::Test {
 protected:
  void SetUp() override { cw::Input::Reset(); }
  void TearDown() override {
    if (gm) gm->UnregisterInstance();
    cw::Input::Reset();
    cw::Screen::SetSize(540, 960);
  }

  // A runner with the hand at (0, 1, 5), its tilting child, a trail and the far-limit field.
  void Build(int screenWidth = 1080) {
    cw::Screen::SetSize(screenWidth, screenWidth * 16 / 9);
    world.AddSystem(std::make_unique<cw::Input>());

    // The game controller sits on an inactive object so that it builds no level; only its flag counts.
    cw::SceneObject* game = cw::SceneObject::Create("Game");
    game->SetActive(false);
    gm = game->AddComponent<GameManager>();
    gm->RegisterInstance();  // its object is inactive, so its OnCreate has not run
    gm->gameStarted = true;

    cw::SceneObject* runner = cw::SceneObject::Create("Runner");
    hand = cw::SceneObject::Create("Hand", runner);
    hand->transform.SetLocalPosition({0.0f, 1.0f, 5.0f});
    rotate = cw::SceneObject::Create("Rotate", hand);
    rotate->transform.SetLocalEuler({0.0f, -90.0f, 0.0f});
    trail = cw::SceneObject::Create("Trail", hand)->AddComponent<cw::TrailRenderer>();
    field = cw::SceneObject::Create("ForceField", runner)->AddComponent<cw::MeshRenderer>();
    field->SetSharedMaterial(std::make_shared<cw::Material>(cw::ShaderKind::Transparent, cw::Color{0.4f, 0.8f, 1.0f, 0.0f}));

    ic = hand->AddComponent<InputController>();
    ic->rotateObject = rotate;
    ic->limitForceField = field;
    ic->zLimits = {1.0f, 12.0f};
    ic->xLimits = {-10.6f, 10.6f};
    ic->xMaxMoveClamp = 1.0f;
    ic->zMaxMoveClamp = 0.8f;
    ic->zMoveMultiplier = 1.2f;
    ic->rotateByLimit = 25.0f;
    ic->rotateByFactorX = 18.0f;
    ic->rotateByFactorZ = 20.0f;
    Frame();  // Start runs before this first frame
  }

  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) world.Frame(kDt);
  }
  void Down(float x, float y, int finger = 0) { cw::Input::InjectTouch(finger, cw::TouchPhase::Began, x, y); }
  void MoveTo(float x, float y, int finger = 0) { cw::Input::InjectTouch(finger, cw::TouchPhase::Moved, x, y); }
  void Up(float x, float y, int finger = 0) { cw::Input::InjectTouch(finger, cw::TouchPhase::Ended, x, y); }
  void Cancel(float x, float y, int finger = 0) { cw::Input::InjectTouch(finger, cw::TouchPhase::Canceled, x, y); }
  cw::Vec3 Local() const { return hand->transform.LocalPosition(); }
  float FieldAlpha() const { return field->GetMaterial()->color.a; }

  cw::World world;
  GameManager* gm = nullptr;
  cw::SceneObject* hand = nullptr;
  cw::SceneObject* rotate = nullptr;
  cw::TrailRenderer* trail = nullptr;
  cw::MeshRenderer* field = nullptr;
  InputController* ic = nullptr;
};

struct ScreenCase {
  int width;
  float radius;
  float slide;
  friend void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.width << " pixels wide"; }
};

class HandScreens : public HandSteering, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(HandScreens, DragIsScaledFromPixelsAndCappedPerFrame) {
  const ScreenCase c = GetParam();
  Build(c.width);
  EXPECT_FLOAT_EQ(ic->joystickRadius, c.radius);
  EXPECT_FLOAT_EQ(ic->slideFactor, c.slide);

  Down(500, 500);
  Frame();
  EXPECT_FALSE(ic->isIdle);
  // A small drag moves the hand by pixels x slideFactor (forward also x zMoveMultiplier).
  MoveTo(510, 505);
  Frame();
  EXPECT_NEAR(Local().x, 10.0f * c.slide, 1e-4f);
  EXPECT_NEAR(Local().z, 5.0f + 5.0f * c.slide * 1.2f, 1e-4f);

  // A flick is cut to joystickRadius pixels before scaling ...
  ic->xMaxMoveClamp = ic->zMaxMoveClamp = 100.0f;
  ic->zLimits.y = 40.0f;
  const cw::Vec3 before = Local();
  MoveTo(510 + 400, 505 + 400);
  Frame();
  EXPECT_NEAR(Local().x - before.x, c.radius * c.slide, 1e-3f);
  EXPECT_NEAR(Local().z - before.z, c.radius * c.slide * 1.2f, 1e-3f);

  // ... and never beyond the per-frame clamps.
  ic->xMaxMoveClamp = 0.25f;
  ic->zMaxMoveClamp = 0.2f;
  const cw::Vec3 mid = Local();
  MoveTo(910 - 400, 905 + 400);
  Frame();
  EXPECT_NEAR(Local().x - mid.x, -0.25f, 1e-4f);
  EXPECT_NEAR(Local().z - mid.z, 0.2f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Widths, HandScreens,
                         ::testing::Values(ScreenCase{1080, 72.0f, 60.0f / 1080.0f}, ScreenCase{1200, 80.0f, 0.05f},
                                           ScreenCase{2400, 160.0f, 0.05f}, ScreenCase{720, 48.0f, 60.0f / 720.0f}),
                         cw::test::CaseName());

// The per-frame clamps are one 60 Hz frame's step: the hand's top speed per second is the same at any
// frame rate, up to four frames' worth in one long frame, and the tilt reads as at 60 Hz.
struct FrameRateCase {
  const char* name;
  float dt;
  float steps;  // 60 Hz clamps this frame is worth
  friend void PrintTo(const FrameRateCase& c, std::ostream* os) { *os << c.name; }
};

class HandFrameRates : public HandSteering, public ::testing::WithParamInterface<FrameRateCase> {};

TEST_P(HandFrameRates, TopSpeedIsTheSameAtEveryFrameRate) {
  const FrameRateCase r = GetParam();
  Build();
  ic->zLimits.y = 40.0f;
  ic->rotateByLimit = 1000.0f;
  Down(100, 100);
  world.Frame(r.dt);
  const cw::Vec3 before = Local();
  MoveTo(100 + 300, 100 + 300);  // past the radius and far past the clamps on both axes
  world.Frame(r.dt);
  EXPECT_NEAR(Local().x - before.x, 1.0f * r.steps, 1e-4f);
  EXPECT_NEAR(Local().z - before.z, 0.8f * r.steps, 1e-4f);
  EXPECT_NEAR(ic->xRot, 1.0f * 18.0f, 1e-3f);
  EXPECT_NEAR(ic->zRot, 0.8f * 20.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Rates, HandFrameRates,
                         ::testing::Values(FrameRateCase{"At60Hz", 1.0f / 60.0f, 1.0f},
                                           FrameRateCase{"At30Hz", 1.0f / 30.0f, 2.0f},
                                           FrameRateCase{"At120Hz", 1.0f / 120.0f, 0.5f},
                                           FrameRateCase{"At15Hz", 1.0f / 15.0f, 4.0f},
                                           FrameRateCase{"StallOf200ms", 0.2f, 4.0f}),
                         [](const ::testing::TestParamInfo<FrameRateCase>& info) { return std::string(info.param.name); });

TEST_F(HandSteering, ReachWidensAsTheHandMovesForward) {
  Build();
  ic->zLimits = {0.0f, 12.0f};
  ic->xMaxMoveClamp = 100.0f;
  struct Case {
    float z, halfWidth;
  };
  for (Case c : {Case{0.0f, 10.6f}, Case{10.0f, 11.4f}}) {
    hand->transform.SetLocalPosition({0.0f, 1.0f, c.z});
    Down(100, 500);
    Frame();
    for (int i = 0; i < 10; ++i) {
      MoveTo(100 + 60.0f * static_cast<float>(i + 1), 500);
      Frame();
    }
    EXPECT_FLOAT_EQ(Local().x, c.halfWidth) << "z " << c.z;
    for (int i = 10; i > -10; --i) {
      MoveTo(100 + 60.0f * static_cast<float>(i - 1), 500);
      Frame();
    }
    EXPECT_FLOAT_EQ(Local().x, -c.halfWidth) << "z " << c.z;
    Up(0, 500);
    Frame();
  }
}

TEST_F(HandSteering, OnlyTheFirstFingerSteersAndARestingFingerStopsTheHand) {
  Build();
  Down(500, 500);
  Frame();
  MoveTo(530, 500);
  Frame();
  EXPECT_GT(ic->xRot, 0.0f);

  // The first finger rests while a second one drags: no movement, and the tilt eases back.
  Down(200, 200, 1);
  Frame();
  const cw::Vec3 rest = Local();
  for (int i = 0; i < 90; ++i) {
    MoveTo(200 + 10.0f * static_cast<float>(i), 200, 1);
    Frame();
  }
  EXPECT_FLOAT_EQ(Local().x, rest.x);
  EXPECT_FLOAT_EQ(Local().z, rest.z);
  EXPECT_EQ(ic->moveX, 0.0f);
  EXPECT_EQ(ic->xRot, 0.0f);
  const cw::Vec3 tilt = rotate->transform.LocalEuler();
  const float yaw = ic->initialRot.y;
  EXPECT_NEAR(std::min(std::fabs(tilt.x), 360.0f - std::fabs(tilt.x)), 0.0f, 0.5f);
  EXPECT_NEAR(std::min(std::fabs(tilt.z), 360.0f - std::fabs(tilt.z)), 0.0f, 0.5f);
  EXPECT_NEAR(tilt.y, yaw, 0.5f);
}

TEST_F(HandSteering, IdlesAtStartAndWhenTheFingerLifts) {
  Build();
  EXPECT_TRUE(ic->isIdle);
  EXPECT_FALSE(trail->emitting);
  // Down to 0.25 below rest in 0.2 s, then a bob between rest - 0.25 and rest + 0.25.
  Frame(15);
  float lo = 10.0f, hi = -10.0f;
  for (int i = 0; i < 120; ++i) {
    Frame();
    lo = std::min(lo, Local().y);
    hi = std::max(hi, Local().y);
  }
  EXPECT_NEAR(lo, 0.75f, 0.01f);
  EXPECT_NEAR(hi, 1.25f, 0.01f);

  Down(500, 500);
  Frame();
  EXPECT_FALSE(ic->isIdle);
  EXPECT_TRUE(trail->emitting);
  EXPECT_EQ(cw::Tween::CountFor(hand), 0);
  EXPECT_FLOAT_EQ(ic->targetYPos, 1.0f);

  // A cancelled touch neither idles the hand nor stops it steering.
  Cancel(500, 500);
  Frame();
  EXPECT_FALSE(ic->isIdle);

  Down(500, 500);
  Frame();
  MoveTo(520, 500);
  Frame();
  Up(520, 500);
  Frame();
  EXPECT_TRUE(ic->isIdle);
  EXPECT_FALSE(ic->buttonDown);
  EXPECT_EQ(ic->startTouchX, 0.0f);
  EXPECT_EQ(ic->startTouchY, 0.0f);
  EXPECT_FALSE(trail->emitting);
}

TEST_F(HandSteering, AHeldObjectTurnsTheHandAndGoesWhenTheFingerLifts) {
  Build();
  cw::SceneObject* club = cw::SceneObject::Create("Club", rotate);
  ic->grabbedObject = club->AddComponent<GrabbableObject>();
  Down(500, 500);
  Frame();
  // Holding, the hand turns about its vertical axis by xRot from its resting turn (yaw -90) instead of
  // tilting: 1 pixel a frame is 60/1080 units, 18 degrees a unit.
  for (int i = 1; i <= 100; ++i) {
    MoveTo(500 + static_cast<float>(i), 500);
    Frame();
  }
  const cw::Vec3 turn = rotate->transform.LocalEuler();
  EXPECT_NEAR(std::min(turn.x, 360.0f - turn.x), 0.0f, 0.01f);
  EXPECT_NEAR(std::min(turn.z, 360.0f - turn.z), 0.0f, 0.01f);
  EXPECT_NEAR(turn.y, 271.0f, 0.1f);

  // A cancelled touch keeps it; a lifted finger lets it go.
  Cancel(600, 500);
  Frame();
  EXPECT_TRUE(ic->grabbedObject);
  Down(600, 500);
  Frame();
  Up(600, 500);
  Frame();
  EXPECT_FALSE(ic->grabbedObject);
  EXPECT_TRUE(ic->isIdle);
}

TEST_F(HandSteering, LockedHandKeepsStillButFollowsTheFinger) {
  Build();
  Down(500, 500);
  Frame();
  ic->locked = true;
  const cw::Vec3 held = Local();
  MoveTo(560, 540);
  Frame();
  EXPECT_EQ(Local(), held);
  EXPECT_EQ(ic->moveX, 0.0f);
  EXPECT_EQ(ic->xRot, 0.0f);
  EXPECT_TRUE(ic->buttonDown);
  EXPECT_FLOAT_EQ(ic->startTouchX, 560.0f);
  EXPECT_FLOAT_EQ(ic->startTouchY, 540.0f);
  Up(560, 540);
  Frame();
  EXPECT_FALSE(ic->isIdle);  // a lifted finger does not rest a locked hand
  EXPECT_FALSE(ic->buttonDown);
}

TEST_F(HandSteering, NothingMovesWhileTheGameIsNotStarted) {
  Build();
  Down(500, 500);
  Frame();
  Frame(20);  // let the hand settle at its steering height
  const cw::Vec3 before = Local();
  gm->gameStarted = false;
  MoveTo(560, 560);
  Frame();
  MoveTo(620, 620);
  Frame();
  EXPECT_EQ(Local(), before);
  EXPECT_EQ(ic->moveX, 0.0f);
}

TEST_F(HandSteering, FarLimitFlashPlaysOncePerArrival) {
  Build();
  Down(500, 500);
  Frame();

  // Arriving at the far limit starts the flash.
  hand->transform.SetLocalPosition({0.0f, 1.0f, 12.0f});
  Frame();
  EXPECT_TRUE(ic->showedFF);
  EXPECT_TRUE(cw::Tween::IsActiveId(InputController::kFlashTweenId));
  Frame(8);
  EXPECT_NEAR(FieldAlpha(), 0.9f, 0.05f);

  // It runs 0.75 s and ends invisible; staying at the limit does not replay it.
  Frame(60);
  EXPECT_FALSE(cw::Tween::IsActiveId(InputController::kFlashTweenId));
  EXPECT_FLOAT_EQ(FieldAlpha(), 0.0f);
  Frame(30);
  EXPECT_FALSE(cw::Tween::IsActiveId(InputController::kFlashTweenId));

  // Leaving and coming back plays it again; leaving mid-flash cuts it and fades out within 0.15 s.
  hand->transform.SetLocalPosition({0.0f, 1.0f, 11.0f});
  Frame();
  EXPECT_FALSE(ic->showedFF);
  hand->transform.SetLocalPosition({0.0f, 1.0f, 12.0f});
  Frame(8);
  EXPECT_TRUE(cw::Tween::IsActiveId(InputController::kFlashTweenId));
  EXPECT_GT(FieldAlpha(), 0.5f);
  hand->transform.SetLocalPosition({0.0f, 1.0f, 11.0f});
  Frame();
  EXPECT_FALSE(cw::Tween::IsActiveId(InputController::kFlashTweenId));
  EXPECT_TRUE(cw::Tween::IsActiveId(InputController::kFadeTweenId));
  Frame(9);
  EXPECT_FLOAT_EQ(FieldAlpha(), 0.0f);
}

TEST_F(HandSteering, GestureLiftsTheHandAndTurnsItsTiltingPart) {
  Build();
  ic->locked = true;
  ic->SetSpecialAnim("ThumbUp", {90.0f, -75.0f, 0.0f}, false, 0.2f);
  EXPECT_FALSE(trail->emitting);
  Frame(40);
  const cw::Quat target = cw::EulerToQuat({90.0f, -75.0f, 0.0f});
  EXPECT_NEAR(std::fabs(glm::dot(rotate->transform.LocalRotation(), target)), 1.0f, 1e-4f);
  // Lifted to rest + 2, then bobbing up to rest + 2.5.
  float lo = 10.0f, hi = -10.0f;
  for (int i = 0; i < 120; ++i) {
    Frame();
    lo = std::min(lo, Local().y);
    hi = std::max(hi, Local().y);
  }
  EXPECT_NEAR(lo, 3.0f, 0.01f);
  EXPECT_NEAR(hi, 3.5f, 0.01f);
}

}  // namespace
