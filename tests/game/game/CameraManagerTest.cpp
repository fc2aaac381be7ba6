/*
 * Checks how the camera rig sets draw distances, follows the hand, and enters and leaves the end
 * view. The follow target is tested as plain arithmetic without a world; the other tests step a
 * rig made by the fixture and read its pose and camera. Follow and end view both move the same
 * transform, so the tests also check that the end view suspends the follow and that a reset stops
 * its tweens.
 */
#include <gtest/gtest.h>

#include "engine/render/QualitySettings.h"
#include "tests/game/game/FlowFixture.h"

using namespace flowtest;

namespace {
const cw::Vec3 kStartPos{0.0f, 13.5f, -15.0f};
const cw::Vec3 kStartEuler{33.0f, 0.0f, 0.0f};
}  // namespace

// The 80 comes from the rig's customCull as the fixture sets it; a layer that is not listed keeps
// the camera's far clip.
TEST_F(FlowTest, CameraRigGivesListedLayersTheShortDrawDistance) {
  CameraManager* rig = MakeRig(kStartPos, kStartEuler, {10, 12, 40});
  cw::Camera* cam = rig->TheCam();
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->CullDistanceForLayer(10), 80.0f);
  EXPECT_FLOAT_EQ(cam->CullDistanceForLayer(12), 80.0f);
  EXPECT_FLOAT_EQ(cam->CullDistanceForLayer(0), cam->farClip);
  EXPECT_FLOAT_EQ(cam->CullDistanceForLayer(11), cam->farClip);
  // Layer 40 does not exist: it is reported and left out.
  ASSERT_EQ(cw::ContentErrors::Count(), 1u);
  // The index names the entry's place in the list, the third, and not the layer number 40.
  EXPECT_NE(cw::ContentErrors::All()[0].field.find("customCullLayers[2]"), std::string::npos);
}

TEST(CameraRigFollow, TargetIsHalfTheHandWithinALimitThatShrinksForward) {
  struct Case {
    float x, z, target;
  };
  // The limit is 6.5 at z 0 and 5.5 at z 10. An x of 20 halves to 10 and is cut to the limit,
  // while -10.6 at z 5 halves to -5.3 and is still inside it.
  const Case cases[] = {{0.0f, 0.0f, 0.0f},  {8.0f, 0.0f, 4.0f},   {20.0f, 0.0f, 6.5f},
                        {-20.0f, 0.0f, -6.5f}, {20.0f, 10.0f, 5.5f}, {-10.6f, 5.0f, -5.3f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(CameraManager::FollowTargetX(c.x, c.z), c.target, 1e-5f) << "hand at " << c.x << ", " << c.z;
  }
}

TEST_F(FlowTest, CameraRigLeansAfterTheHandOnlyWhilePlaying) {
  MakeScreens();
  CameraManager* rig = MakeRig(kStartPos, kStartEuler);
  GameManager* game = MakeGame({}, rig);
  // Start-up runs before the rig is put under the runner, because building a level takes the rig
  // out from under its parent.
  world->Frame(kDt);
  PlayerScript* runner = MakeRunner();
  game->playerScript = runner;
  InputController* hand = runner->inputController.Get();
  rig->transform().SetParent(runner->Owner(), true);
  const cw::Vec3 start = rig->transform().LocalPosition();

  // Not playing: the rig holds still.
  hand->SetXPos(8.0f);
  world->Frame(kDt);
  EXPECT_FLOAT_EQ(rig->transform().LocalPosition().x, start.x);

  // Playing: one frame moves lerpSpeed x dt of the way; y and z stay.
  game->gameStarted = true;
  world->Frame(kDt);
  const cw::Vec3 p = rig->transform().LocalPosition();
  // The target is half of 8, so one frame covers 4 x 2 / 60, about 0.133, starting from 0.
  EXPECT_NEAR(p.x, 4.0f * 2.0f * kDt, 1e-4f);
  EXPECT_FLOAT_EQ(p.y, start.y);
  EXPECT_FLOAT_EQ(p.z, start.z);

  // A factor at or above 1 jumps straight to the target; a centred hand brings it back to 0.
  rig->lerpSpeed = 120.0f;
  // 120 / 60 is a factor of 2. Without a cap at 1 the rig would overshoot to about 7.9 instead of
  // stopping at 4.
  world->Frame(kDt);
  EXPECT_NEAR(rig->transform().LocalPosition().x, 4.0f, 1e-4f);
  hand->SetXPos(0.0f);
  world->Frame(kDt);
  EXPECT_NEAR(rig->transform().LocalPosition().x, 0.0f, 1e-4f);

  // The end view suspends the follow.
  rig->EndMultiplierView(5.0f);
  hand->SetXPos(10.0f);
  world->Frame(kDt);
  EXPECT_TRUE(rig->SpecialCamScene());
  // With lerpSpeed still at 120 a running follow would jump to 5 in this one frame, so a small x
  // shows that it is off.
  EXPECT_LT(rig->transform().LocalPosition().x, 1.0f);
}

TEST_F(FlowTest, ResetCameraStopsTheEndViewWhereItIsAndRestoresTheStartingFraming) {
  CameraManager* rig = MakeRig(kStartPos, kStartEuler);
  cw::Camera* cam = rig->TheCam();
  cw::QualitySettings::SetShadowResolution(cw::ShadowResolution::High);

  rig->EndMultiplierView(5.0f);
  EXPECT_FLOAT_EQ(cam->nearClip, 10.0f);
  // Half of the five seconds, so the rig must be clear of both the start and the end pose when the
  // reset comes.
  world->RunFor(2.5f);
  const cw::Vec3 midway = rig->transform().LocalPosition();
  EXPECT_GT(glm::distance(midway, kStartPos), 1.0f);
  EXPECT_GT(glm::distance(midway, CameraManager::kEndViewPosition), 0.5f);

  rig->ResetCamera();
  EXPECT_FALSE(rig->SpecialCamScene());
  EXPECT_NEAR(glm::distance(rig->transform().Position(), kStartPos), 0.0f, 1e-4f);
  // A quaternion and its negative are the same rotation, hence the absolute value of the dot
  // product.
  EXPECT_NEAR(std::abs(glm::dot(rig->transform().Rotation(), cw::EulerToQuat(kStartEuler))), 1.0f, 1e-5f);
  // 0.5 and 58 are the values the fixture gave the camera. The shadow resolution was set to High
  // above, so Low cannot be left over from the set-up.
  EXPECT_FLOAT_EQ(cam->nearClip, 0.5f);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 58.0f);
  EXPECT_EQ(cw::QualitySettings::GetShadowResolution(), cw::ShadowResolution::Low);

  // The killed tweens never move it again.
  world->RunFor(3.0f);
  // Three seconds outlast the 2.5 that the tweens had left, so one that survived would have shown
  // itself.
  EXPECT_NEAR(glm::distance(rig->transform().Position(), kStartPos), 0.0f, 1e-4f);

  // Left alone, the end view arrives at its pose.
  rig->EndMultiplierView(5.0f);
  world->RunFor(5.1f);
  EXPECT_NEAR(glm::distance(rig->transform().LocalPosition(), CameraManager::kEndViewPosition), 0.0f, 1e-3f);
  EXPECT_NEAR(std::abs(glm::dot(rig->transform().LocalRotation(), cw::EulerToQuat(CameraManager::kEndViewEuler))),
              1.0f, 1e-4f);
}

TEST_F(FlowTest, SetCamBGColorConvertsEightBitChannels) {
  CameraManager* rig = MakeRig(kStartPos, kStartEuler);
  rig->SetCamBGColor(cw::Color32{255, 0, 51, 255});
  const cw::Color c = rig->TheCam()->backgroundColor;
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 0.0f);
  // 51 / 255 is 0.2, which has no exact float form, so this channel gets a tolerance.
  EXPECT_NEAR(c.b, 0.2f, 1e-6f);
  EXPECT_FLOAT_EQ(c.a, 1.0f);
}
