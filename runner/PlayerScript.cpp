// The runner's motion along his path, his speed changes, the checkpoint boost and his death as a
// ragdoll. The contact rules that lead to death and the end-platform ride are in
// PlayerScriptHazards.cpp.
#include "runner/PlayerScript.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/path/PathHolder.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "events/GameEvents.h"
#include "events/GameState.h"
#include "hand/InputController.h"

namespace {

const std::string kSpeedParameter = "speedMultiplier";

constexpr float kTurnRate = 5.0f;          // share of the turn towards the path's rotation per second
constexpr float kBoostFactor = 1.75f;      // checkpoint boost relative to the base speed
constexpr float kRagdollImpulseScale = 20.0f;

}  // namespace

CW_REGISTER_COMPONENT(PlayerScript)

void PlayerScript::Reflect(cw::TypeBuilder<PlayerScript>& t) {
  t.Field("skeletonRoot", &PlayerScript::skeletonRoot)
      .Field("skeletonPelvis", &PlayerScript::skeletonPelvis)
      .Field("characterAnim", &PlayerScript::characterAnim)
      .Field("handAnim", &PlayerScript::handAnim)
      .State("inputController", &PlayerScript::inputController)
      .State("speed", &PlayerScript::speed)
      .State("speedOG", &PlayerScript::speedOG)
      .State("myPath", &PlayerScript::myPath)
      .State("distanceTravelled", &PlayerScript::distanceTravelled)
      .Field("end", &PlayerScript::end)
      .Field("groundMask", &PlayerScript::groundMask)
      .Field("speedStreaks", &PlayerScript::speedStreaks)
      .Field("confetti1", &PlayerScript::confetti1)
      .Field("confetti2", &PlayerScript::confetti2)
      .Field("fireTrail", &PlayerScript::fireTrail);
  t.Method("StartRunning", &PlayerScript::StartRunning)
      .Method("CheckPointStart", &PlayerScript::CheckPointStart)
      .Method("CheckPointFinish", &PlayerScript::CheckPointFinish)
      .Method("ActivateConfetti", &PlayerScript::ActivateConfetti);
}

void PlayerScript::OnCreate() {
  cw::EventChannel<VaseSmashed>::Subscribe(this, [this](const VaseSmashed&) { AddSpeed(kVaseSpeedUp); });
}

void PlayerScript::OnStart() {
  // The ragdoll rides along inertly until death: the bones follow the animation, not the simulation.
  if (cw::SceneObject* root = skeletonRoot.Get()) {
    for (cw::RigidBody* body : root->GetComponentsInChildren<cw::RigidBody>(true)) {
      body->isKinematic = true;
      body->collisionDetection = cw::CollisionDetection::ContinuousSpeculative;
    }
  }
}

void PlayerScript::OnPhysicsStep() {
  if (isDead || !startedRunning) return;
  cw::PathHolder* path = myPath.Get();
  if (!path) return;

  const float dt = cw::Time::fixedDeltaTime();
  distanceTravelled += speed * dt;

  const auto rule = static_cast<cw::EndOfPath>(end);
  cw::Transform& tr = transform();
  const cw::Vec3 position = path->PointAtDistance(distanceTravelled, rule);
  const cw::Vec3 before = tr.Position();
  const cw::Quat beforeRotation = tr.Rotation();
  const cw::Quat turned = cw::Slerp(beforeRotation, path->RotationAtDistance(distanceTravelled, rule), kTurnRate * dt);
  tr.SetPose(position, turned);
  tr.MarkStepped(before, beforeRotation);  // drawn frames between steps follow him smoothly

  // Trigger volumes are never ground, whatever their layer.
  cw::RaycastHit hit;
  const cw::Vec3 origin{position.x, kGroundRayTop, position.z};
  if (cw::Physics::Raycast(origin, -cw::kUp, hit, kGroundRayLength, groundMask, false)) return;

  BecomeRagdoll(10.0f * tr.Up() + 10.0f * tr.Forward(), "fall");
}

void PlayerScript::Setup(cw::PathHolder* path) {
  myPath = path;
  distanceTravelled = path ? path->ClosestDistance(transform().Position()) : 0.0f;
  inputController = Owner()->GetComponentInChildren<InputController>();
  speed = speedOG = GameState::instance ? GameState::instance->moveSpeed : 10.0f;
}

void PlayerScript::StartRunning() {
  if (cw::Animator* a = characterAnim.Get()) a->CrossFadeInFixedTime("Walk", 0.2f);
  startedRunning = true;
  if (InputController* hand = inputController.Get()) hand->locked = false;
}

void PlayerScript::AddSpeed(float amount) {
  speed += amount;
  if (cw::Animator* a = characterAnim.Get()) a->SetFloat(kSpeedParameter, speed);
}

void PlayerScript::AdjustSpeed(float newSpeed, float time) {
  cw::Tween::KillId(kSpeedTweenId);
  // The walk cycle's pace follows the speed all the way, so it slows again as a boost runs out.
  cw::Tween::To<float>(
      [this] { return speed; },
      [this](float v) {
        speed = v;
        if (cw::Animator* a = characterAnim.Get()) a->SetFloat(kSpeedParameter, speed);
      },
      newSpeed, time)
      .SetId(kSpeedTweenId)
      .SetTarget(this);
}

void PlayerScript::SwitchPath(cw::PathHolder* newPath) {
  if (!newPath) {
    myPath = nullptr;
    return;
  }
  const float distance = newPath->ClosestDistance(transform().Position());
  myPath = newPath;
  distanceTravelled = distance;
}

void PlayerScript::CheckPointStart() {
  if (cw::SceneObject* streaks = speedStreaks.Get()) streaks->SetActive(true);
  if (cw::Animator* a = characterAnim.Get()) {
    a->CrossFadeInFixedTime("Run", 0.25f);
    a->SetFloat(kSpeedParameter, speedOG * kBoostFactor);
  }
  AdjustSpeed(speedOG * kBoostFactor, 0.25f);
}

void PlayerScript::CheckPointFinish() {
  if (cw::SceneObject* streaks = speedStreaks.Get()) streaks->SetActive(false);
  AdjustSpeed(speedOG, 2.0f);
  if (cw::Animator* a = characterAnim.Get()) a->CrossFadeInFixedTime("Walk", 2.0f);
}

void PlayerScript::ActivateConfetti() {
  if (cw::SceneObject* c = confetti1.Get()) c->SetActive(true);
  if (cw::SceneObject* c = confetti2.Get()) c->SetActive(true);
}

void PlayerScript::BecomeRagdoll(cw::Vec3 forceDirection, const char* cause, const cw::SceneObject* by) {
  cw::Haptics::Play(cw::HapticPreset::HeavyImpact);
  if (cw::Animator* a = characterAnim.Get()) a->SetEnabled(false);

  isDead = true;
  InputController* hand = inputController.Get();
  if (hand) hand->locked = true;

  // The joints between the bones hold; only the bodies stop following the animation.
  if (cw::SceneObject* root = skeletonRoot.Get()) {
    for (cw::RigidBody* body : root->GetComponentsInChildren<cw::RigidBody>(true)) {
      body->isKinematic = false;
      body->collisionDetection = cw::CollisionDetection::Continuous;
    }
  }
  if (cw::RigidBody* pelvis = skeletonPelvis.Get()) {
    pelvis->AddForce(forceDirection * kRagdollImpulseScale, cw::ForceMode::Impulse);
  }

  if (hand) hand->SetSpecialAnim("ThumbUp", cw::Vec3(90.0f, -75.0f, 0.0f), false, 0.2f);

  RunnerDied died{cause ? cause : "unknown"};
  if (by) {
    // The piece and the item it belongs to, and how fast it was going: a resting piece left in the lane
    // and one flung at him are different faults.
    const cw::SceneObject* item = by->transform.Parent();
    died.object = item ? item->name + "/" + by->name : by->name;
    died.speed = glm::length(forceDirection);
  }
  // The game controller hears it: the game stops and the fail screen follows.
  cw::EventChannel<RunnerDied>::Publish(died);
}
