// The runner: walks by himself along the level's path at his speed, turns with it, changes speed at
// once or by a tween, gets the checkpoint boost, and dies as a ragdoll when an obstacle reaches him or
// no ground lies beneath him. Motion and speed live in PlayerScript.cpp; death and the end-platform
// ride in PlayerScriptHazards.cpp.
#pragma once

#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace cw {
class Animator;
class RigidBody;
class PathHolder;
}  // namespace cw

class InputController;

class PlayerScript : public cw::Component {
  CW_COMPONENT(PlayerScript)

 public:
  enum class EndOfPathInstruction { Loop = 0, Reverse = 1, Stop = 2 };

  cw::Ref<cw::SceneObject> skeletonRoot;
  cw::Ref<cw::RigidBody> skeletonPelvis;
  cw::Ref<cw::Animator> characterAnim;
  cw::Ref<cw::Animator> handAnim;
  cw::Ref<InputController> inputController;
  float speed = 0.0f;
  float speedOG = 0.0f;
  cw::Ref<cw::PathHolder> myPath;
  float distanceTravelled = 0.0f;
  EndOfPathInstruction end = EndOfPathInstruction::Loop;
  cw::LayerMask groundMask;
  cw::Ref<cw::SceneObject> speedStreaks;
  bool startedRunning = false;
  bool isDead = false;
  cw::Ref<cw::SceneObject> confetti1;
  cw::Ref<cw::SceneObject> confetti2;
  cw::Ref<cw::SceneObject> fireTrail;

  static constexpr int kSpeedTweenId = 1000;
  // The ground ray starts at this world height and reaches kGroundRayLength down, whatever the
  // runner's own height: every track surface must lie inside this band (world heights -1 to 2).
  static constexpr float kGroundRayTop = 2.0f;
  static constexpr float kGroundRayLength = 3.0f;

  // Speed each vase the hand smashes on the end platform adds.
  static constexpr float kVaseSpeedUp = 0.4f;

  void OnCreate() override;
  void OnStart() override;
  void OnPhysicsStep() override;

  void Setup(cw::PathHolder* path);
  void StartRunning();
  void AddSpeed(float amount);
  void AdjustSpeed(float newSpeed, float time);
  void SwitchPath(cw::PathHolder* newPath);
  void CheckPointStart();
  void CheckPointFinish();
  void ActivateConfetti();
  // `cause` names the death in the trace ("fall" from the ground test, "obstacle" from the sensor).
  // `by` names what killed him in the trace (an obstacle piece), when there is one.
  void BecomeRagdoll(cw::Vec3 forceDirection, const char* cause = "obstacle", const cw::SceneObject* by = nullptr);
  void HitCheckers();

  static void Reflect(cw::TypeBuilder<PlayerScript>& t);
};

CW_ENUM(PlayerScript::EndOfPathInstruction, "Loop", "Reverse", "Stop")
