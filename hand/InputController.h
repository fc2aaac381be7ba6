// The giant hand the player steers with one finger. Steering (start-up, the per-frame drag, idling,
// the far-limit warning, gestures) lives in InputController.cpp; the contact rules (scoring, grabbing,
// trigger volumes, the finish line) in InputControllerContacts.cpp; the end sequence in
// InputControllerEnd.cpp.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace cw {
class Animator;
class MeshRenderer;
class TrailRenderer;
}  // namespace cw

class PlayerScript;
class GrabbableObject;

class InputController : public cw::Component {
  CW_COMPONENT(InputController)

 public:
  float startTouchX = 0, startTouchY = 0;
  float joystickRadius = 0;
  float slideFactor = 0;
  float moveX = 0, moveZ = 0;
  float moveXAnim = 0, moveZAnim = 0;
  float xPos = 0, zPos = 0;
  float xRot = 0, zRot = 0;
  cw::Vec3 initialRot{0.0f};
  cw::Vec3 initialPos{0.0f};
  float targetYPos = 0;
  float targetYPosGradual = 0;
  bool buttonDown = false;
  cw::Vec2 zLimits{0.0f};  // (min, max)
  cw::Vec2 xLimits{0.0f};
  std::vector<int32_t> objectIDs;
  cw::Ref<cw::TrailRenderer> tr;
  bool showedFF = false;
  cw::Ref<PlayerScript> playerScript;
  float yPosMin = 0;
  bool hitCheckers = false;
  float endZMovement = 0, startZMovement = 0;
  cw::Ref<GrabbableObject> grabbedObject;
  cw::Ref<cw::SceneObject> rotateObject;
  float xMaxMoveClamp = 0, zMaxMoveClamp = 0;
  float zMoveMultiplier = 0;
  float rotateByLimit = 0;
  float rotateByFactorX = 0, rotateByFactorZ = 0;
  cw::Ref<cw::Animator> anim;
  bool locked = false;
  bool isIdle = false;
  cw::Ref<cw::MeshRenderer> limitForceField;
  cw::Ref<cw::SceneObject> smokePuff;

  static constexpr int kFlashTweenId = 44;
  static constexpr int kFadeTweenId = 45;

  float XPos() const { return xPos; }
  void SetXPos(float v) { xPos = v; }
  float ZPos() const { return zPos; }
  void SetZPos(float v) { zPos = v; }

  // Steering (InputController.cpp).
  void OnStart() override;
  void OnUpdate() override;
  void SwitchIdle(bool value);
  void SetSpecialAnim(const std::string& animStateName, cw::Vec3 rotation, bool noKill, float time);
  void ResetTargetY();
  void SetMaxZLimit(float limit);

  // Contacts (InputControllerContacts.cpp).
  void OnCollisionBegin(const cw::Collision& collision) override;
  void OnTriggerEnter(cw::Collider& other) override;
  void OnTriggerStay(cw::Collider& other) override;
  void OnTriggerExit(cw::Collider& other) override;
  void HitCheckers();
  void LetGoOfGrabbedObject();
  bool HasSeen(int32_t id) const;
  // The multiplier wall's explosion force for a runner at local z on the end slide [startZ, endZ]:
  // (1200 - 1000 t) x 5 with t the share covered (not clamped); before the slide exists, t counts as 0.
  static float WallExplosionForce(float runnerZ, float startZ, float endZ);
  // The target height a lift volume at world height `triggerHeight` gives: clamped to [yPosMin, 8].
  static float LiftHeight(float triggerHeight, float yPosMin);
  // A trigger volume's height in the frame the hand moves in (the runner's).
  float TriggerHeight(const cw::SceneObject& volume) const;
  // How many 60 Hz frames this frame's unscaled length is worth, for the move clamps (1 near 60 Hz, at most 4).
  static float FramesOfSixtyHz();
  // How far to either side the finger can steer the hand at local depth z (the reach widens ahead).
  static float SideReachAt(float z);

  // The end sequence (InputControllerEnd.cpp), started by name when the hand enters "EndVases".
  void StartEndVasesRoutine();
  cw::Sequence EndVasesRoutine();

  static void Reflect(cw::TypeBuilder<InputController>& t);
};
