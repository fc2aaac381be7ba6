// The camera rig: the scene object that carries the game's camera. It rides beneath the runner during a
// level, leans sideways after the hand while the level is played, takes the scripted end view for the
// multiplier finale, and returns to its starting framing before each level. It also gives a few layers a
// short draw distance.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class CameraManager : public cw::Component {
  CW_COMPONENT(CameraManager)

 public:
  float customCull = 80.0f;
  std::vector<int32_t> customCullLayers;
  float lerpSpeed = 2.0f;

  void OnCreate() override;
  void OnUpdate() override;

  void ResetCamera();
  void EndMultiplierView(float time);
  void SetCamBGColor(cw::Color32 color);

  // The end view's pose, relative to the runner.
  static constexpr cw::Vec3 kEndViewPosition{12.0f, 25.0f, -23.0f};
  static constexpr cw::Vec3 kEndViewEuler{30.0f, -25.0f, 0.0f};
  static constexpr float kEndViewNearClip = 10.0f;

  // The sideways lean for a hand at local (xPos, zPos): half the hand's x, within a limit that shrinks
  // as the hand reaches forward.
  static float FollowTargetX(float handX, float handZ);

  cw::Camera* TheCam() const;
  bool SpecialCamScene() const { return specialCamScene; }
  cw::Vec3 OgPos() const { return ogPos; }
  cw::Quat OgRot() const { return ogRot; }

  static void Reflect(cw::TypeBuilder<CameraManager>& t);

 private:
  cw::Ref<cw::Camera> theCam;
  bool specialCamScene = false;
  cw::Vec3 ogPos{0.0f};
  cw::Quat ogRot{1.0f, 0.0f, 0.0f, 0.0f};
  float ogFOV = 60.0f;
  float ogNCP = 0.3f;
};
