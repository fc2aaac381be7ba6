/*
 * Moves the camera rig between two modes, told apart by specialCamScene. OnCreate captures the
 * starting pose and lens values. While a game is running, OnUpdate eases the rig's x towards the
 * hand; EndMultiplierView sets the flag, which stops that follow so that the tweens alone move the
 * rig. ResetCamera, which GameManager calls when a level build starts, puts the captured values
 * back and clears the flag.
 */
#include "game/CameraManager.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "game/GameManager.h"
#include "hand/InputController.h"
#include "runner/PlayerScript.h"

void CameraManager::OnCreate() {
  theCam = Owner()->GetComponent<cw::Camera>();

  // One draw distance per layer; 0 leaves a layer at the camera's far clip.
  std::array<float, 32> cull{};
  for (size_t i = 0; i < customCullLayers.size(); ++i) {
    const int32_t layer = customCullLayers[i];
    if (layer < 0 || layer >= 32) {
      cw::ContentErrors::Report(Owner()->name + ": CameraManager", "customCullLayers[" + std::to_string(i) + "]",
                                "layer " + std::to_string(layer) + " is outside 0..31; it is ignored");
      continue;
    }
    cull[static_cast<size_t>(layer)] = customCull;
  }
  // Without a camera the lens fields keep their header defaults, and ResetCamera tests for the
  // camera again before it applies them.
  if (cw::Camera* cam = theCam.Get()) {
    cam->SetLayerCullDistances(cull);
    ogFOV = cam->fieldOfView;
    ogNCP = cam->nearClip;
  }
  // The rig is a root object when the scene is made, so these are world values too.
  ogPos = transform().LocalPosition();
  ogRot = transform().LocalRotation();
}

cw::Camera* CameraManager::TheCam() const { return theCam.Get(); }

float CameraManager::FollowTargetX(float handX, float handZ) {
  // At hand z 5 the limit is 6: a hand at x 10 leans the rig by 5, one at x 20 would ask for 10
  // and gets 6. From about z 65 on there is no lean, which also keeps std::clamp from being given
  // a lower bound above its upper one.
  const float limit = 6.5f - 0.1f * handZ;
  // A hand far forward could make the limit negative; the lean then stays at the centre.
  if (limit <= 0.0f) return 0.0f;
  return std::clamp(0.5f * handX, -limit, limit);
}

void CameraManager::OnUpdate() {
  GameManager* game = GameManager::instance;
  if (!game || !game->gameStarted || specialCamScene) return;
  PlayerScript* runner = game->playerScript.Get();
  if (!runner) return;
  InputController* hand = runner->inputController.Get();
  if (!hand) return;

  const float targetX = FollowTargetX(hand->XPos(), hand->ZPos());
  const cw::Vec3 current = transform().LocalPosition();
  // LerpUnclamped does not limit t itself, so a long frame must be capped here or the rig would
  // shoot past its target. With lerpSpeed 2, a frame of 1/60 s covers about 3% of the remaining
  // way, and one of half a second or more lands on the target.
  const float t = std::clamp(lerpSpeed * cw::Time::deltaTime(), 0.0f, 1.0f);
  transform().SetLocalPosition(cw::Vec3(cw::LerpUnclamped(current.x, targetX, t), current.y, current.z));
}

void CameraManager::EndMultiplierView(float time) {
  specialCamScene = true;
  cw::Tween::LocalMove(Owner(), kEndViewPosition, time).SetEase(cw::Ease::OutCubic);
  cw::Tween::LocalRotate(Owner(), kEndViewEuler, time).SetEase(cw::Ease::OutCubic);
  // The near clip changes at once, while position and rotation ease over `time`.
  if (cw::Camera* cam = theCam.Get()) cam->nearClip = kEndViewNearClip;
}

void CameraManager::ResetCamera() {
  // The tweens must end before the pose is restored; an end view still running would pull the rig
  // away again.
  cw::Tween::Kill(static_cast<const cw::Object*>(Owner()));
  if (cw::Camera* cam = theCam.Get()) cw::Tween::Kill(static_cast<const cw::Object*>(cam));
  cw::QualitySettings::SetShadowResolution(cw::ShadowResolution::Low);
  // The captured pose belongs to a rig without a parent. GameManager::PrepareBuild detaches it
  // from the old runner before the builder starts, so the values fit here.
  transform().SetPose(ogPos, ogRot);
  if (cw::Camera* cam = theCam.Get()) {
    cam->fieldOfView = ogFOV;
    cam->nearClip = ogNCP;
  }
  specialCamScene = false;
}

void CameraManager::SetCamBGColor(cw::Color32 color) {
  if (cw::Camera* cam = theCam.Get()) cam->backgroundColor = cw::ToColor(color);
}

void CameraManager::Reflect(cw::TypeBuilder<CameraManager>& t) {
  t.Field("customCull", &CameraManager::customCull)
      .Field("customCullLayers", &CameraManager::customCullLayers)
      .Field("lerpSpeed", &CameraManager::lerpSpeed)
      .Method("ResetCamera", &CameraManager::ResetCamera);
}

CW_REGISTER_COMPONENT(CameraManager)
