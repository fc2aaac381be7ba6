// The contact half of the hand: what a solid contact does (gap buttons, grabbing, the once-only scoring
// of the scoring layer, vases and multiplier walls), what trigger volumes do (finish line, end sequence,
// checkpoints, lift volumes), the finish line itself and letting go of a held object.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/fracture/FractureService.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/platform/Haptics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "events/GameEvents.h"
#include "end/EndPlatform.h"
#include "end/EndVase.h"
#include "end/MultiplierBlock.h"
#include "game/GameManager.h"
#include "hand/GrabbableObject.h"
#include "hand/InputController.h"
#include "obstacles/GapButtonsScript.h"
#include "runner/FlagCheckpoint.h"
#include "runner/PlayerScript.h"
#include "ui/UIInGameCanvas.h"
#include "ui/UIManager.h"

namespace {

constexpr float kLiftCeiling = 8.0f;

// Breaks a multiplier wall and blows its pieces apart from the point the hand struck. A block with
// prepared bricks (its wallFracturesRoot) shows them in the wall's place; otherwise the fracture
// service cuts the wall itself. The force acts for one physics step (ForceMode::Force), so a 3 kg
// brick next to the blow leaves at about force / 60 / 3: some 33 units a second at the start of the
// slide, 6 at its end, falling off with distance; an impulse of the same number would be 60 times that.
void ExplodeWall(cw::SceneObject& wall, float force, float radius, const cw::Collision& collision) {
  const cw::Vec3 centre = collision.contactPoints.empty() ? wall.transform.Position() : collision.contactPoints.front();
  MultiplierBlock* block = wall.GetComponentInParent<MultiplierBlock>();
  cw::SceneObject* bricks = block ? block->wallFracturesRoot.Get() : nullptr;
  if (!bricks || bricks == &wall || wall.GetComponentInChildren<cw::Fracturable>(true)) {
    cw::FractureService::Explode(wall, force, centre, radius);
    return;
  }
  wall.SetActive(false);
  bricks->SetActive(true);
  // Standing bricks may leave their bodies and colliders switched off (nothing but the wall's face is
  // struck before the blow, so they cost the physics step nothing): they come on now.
  for (cw::Collider* collider : bricks->GetComponentsInChildren<cw::Collider>()) collider->SetEnabled(true);
  const std::vector<cw::RigidBody*> bodies = bricks->GetComponentsInChildren<cw::RigidBody>();
  for (cw::RigidBody* body : bodies) {
    // A body just made dynamic is set up by the engine before it takes the push.
    body->SetEnabled(true);
    body->isKinematic = false;
    body->AddExplosionForce(force, centre, radius, 0.0f, cw::ForceMode::Force);
  }
}

}  // namespace

float InputController::WallExplosionForce(float runnerZ, float startZ, float endZ) {
  const float span = endZ - startZ;
  const float t = span != 0.0f ? (runnerZ - startZ) / span : 0.0f;
  return (1200.0f - 1000.0f * t) * 5.0f;
}

float InputController::LiftHeight(float triggerHeight, float yPosMin) {
  return cw::Clamp(triggerHeight, yPosMin, kLiftCeiling);
}

float InputController::TriggerHeight(const cw::SceneObject& volume) const {
  // The hand's height is local to the runner it rides with, so a volume lifts it to the volume's height
  // above the runner: on a hill a wall's volume is no higher above its road than on the flat.
  const cw::Vec3 at = volume.transform.Position();
  const cw::SceneObject* frame = Owner() ? Owner()->transform.Parent() : nullptr;
  return frame ? frame->transform.InverseTransformPoint(at).y : at.y;
}

bool InputController::HasSeen(int32_t id) const {
  return std::find(objectIDs.begin(), objectIDs.end(), id) != objectIDs.end();
}

void InputController::OnCollisionBegin(const cw::Collision& collision) {
  cw::SceneObject* o = collision.other;
  if (!o || o->IsDestroying()) return;
  // After a death the gesturing hand still brushes past things; nothing it touches then counts.
  if (!GameManager::instance || !GameManager::instance->gameStarted) return;
  // A held object is the hand's club: the hand itself touches nothing meanwhile.
  if (grabbedObject) return;

  if (o->tag == "ButtonR") {
    if (auto* gap = o->GetComponentInParent<GapButtonsScript>()) gap->ButtonRPushed();
  }
  if (o->tag == "ButtonL") {
    if (auto* gap = o->GetComponentInParent<GapButtonsScript>()) gap->ButtonLPushed();
  }

  GrabbableObject* grabbable = o->GetComponent<GrabbableObject>();
  if (grabbable && grabbable->grabbable) {
    grabbedObject = grabbable;
    o->transform.SetParent(Owner(), true);
    cw::Tween::LocalMove(o, grabbable->grabPos, 0.25f);
    cw::Ref<cw::SceneObject> held = o;
    cw::Ref<cw::SceneObject> pivot = rotateObject;
    cw::Ref<InputController> self = this;
    cw::Tween::LocalRotate(o, grabbable->grabRot, 0.25f).OnComplete([held, pivot, self] {
      // Let go (or gone) before the turn ended: leave the object where the release put it.
      if (!held || !pivot || !self) return;
      GrabbableObject* g = held->GetComponent<GrabbableObject>();
      if (!g || self->grabbedObject.Get() != g) return;
      held->transform.SetParent(pivot.Get(), true);
      cw::Tween::LocalRotate(held.Get(), cw::Vec3(-90.0f, 0.0f, -90.0f), 0.1f);
    });
    if (cw::Animator* a = anim.Get()) a->CrossFadeInFixedTime("Grab", 0.4f);
    grabbable->Grabbed();
    yPosMin = grabbable->minYPos;
    cw::EventChannel<ClubGrabbed>::Publish({o->name});
  }

  if (!GrabbableObject::Remember(*this, *o)) return;

  GameManager* gm = GameManager::instance;
  if (o->tag == "Vase") {
    cw::EventChannel<VaseSmashed>::Publish({o->name, o->transform.Position()});
    GrabbableObject::PayPoint(*o, 9.0f);
    if (PlayerScript* runner = playerScript.Get()) runner->AddSpeed(0.4f);
    if (UIManager::instance && UIManager::instance->uIInGameCanvas) {
      UIManager::instance->uIInGameCanvas->IncrementSideBar(0.032f);
    }
    if (EndVase* vase = o->GetComponentInParent<EndVase>()) vase->BreakVase();
    cw::Haptics::Play(cw::HapticPreset::LightImpact);
  } else if (o->tag == "BrickWall") {
    if (MultiplierBlock* block = o->GetComponentInParent<MultiplierBlock>()) {
      if (gm) gm->endMultiplier = block->multiplier;
    }
    const float z = playerScript ? playerScript->transform().LocalPosition().z : 0.0f;
    const float force = WallExplosionForce(z, startZMovement, endZMovement);
    const float radius = cw::Random::Range(5.0f, 15.0f);
    ExplodeWall(*o, force, radius, collision);
    cw::EventChannel<WallBroken>::Publish({o->name, force, radius, gm ? gm->endMultiplier : 0.0f});
    cw::Haptics::Play(cw::HapticPreset::MediumImpact);
  } else {
    GrabbableObject::PayPoint(*o);
    cw::Haptics::Play(cw::HapticPreset::LightImpact);
  }
}

void InputController::OnTriggerEnter(cw::Collider& other) {
  cw::SceneObject* c = other.Owner();
  if (!c) return;
  if (c->tag == "Checkers") {
    HitCheckers();
  } else if (c->tag == "EndVases") {
    c->SetActive(false);
    StartEndVasesRoutine();
  } else if (c->tag == "Checkpoint") {
    const bool running = GameManager::instance && GameManager::instance->gameStarted;
    if (running && !HasSeen(other.InstanceId())) {
      objectIDs.push_back(other.InstanceId());
      if (auto* flag = c->GetComponent<FlagCheckpoint>()) flag->ActivateCheckpoint();
      cw::Haptics::Play(cw::HapticPreset::MediumImpact);
      if (PlayerScript* runner = playerScript.Get()) runner->CheckPointStart();
      cw::EventChannel<CheckpointReached>::Publish({c->name, "start"});
    }
  } else {
    targetYPos = LiftHeight(TriggerHeight(*c), yPosMin);
  }
  if (isIdle) SwitchIdle(false);
}

void InputController::OnTriggerStay(cw::Collider& other) {
  cw::SceneObject* c = other.Owner();
  if (!c) return;
  if (c->tag == "Checkers") HitCheckers();
  else targetYPos = LiftHeight(TriggerHeight(*c), yPosMin);
  if (isIdle) SwitchIdle(false);
}

void InputController::OnTriggerExit(cw::Collider&) {
  targetYPos = initialPos.y;
  if (!buttonDown && !isIdle) SwitchIdle(true);
}

void InputController::HitCheckers() {
  if (hitCheckers) return;
  if (grabbedObject) LetGoOfGrabbedObject();
  if (isIdle) SwitchIdle(false);
  cw::Haptics::Play(cw::HapticPreset::Success);
  hitCheckers = true;

  GameManager* gm = GameManager::instance;
  if (gm && gm->endPlatform) gm->endPlatform->ActivateConfetti();

  if (PlayerScript* runner = playerScript.Get()) {
    runner->speed += 13.0f;
    if (cw::Animator* a = runner->characterAnim.Get()) {
      a->CrossFadeInFixedTime("Run", 0.2f);
      a->SetFloat("speedMultiplier", runner->speed);
    }
  }
  if (cw::MeshRenderer* field = limitForceField.Get()) field->Owner()->SetActive(false);

  // Both forward limits close in on z = 5 and the hand is drawn there with them.
  cw::Tween::To<float>([this] { return zLimits.y; }, [this](float v) { zLimits.y = v; }, 5.0f, 2.0f)
      .SetEase(cw::Ease::Linear)
      .SetTarget(this);
  cw::Tween::To<float>([this] { return zLimits.x; }, [this](float v) { zLimits.x = v; }, 5.0f, 2.0f)
      .SetEase(cw::Ease::Linear)
      .SetTarget(this);
  cw::Tween::LocalMoveZ(Owner(), 5.0f, 2.0f).SetEase(cw::Ease::Linear);

  rotateByLimit = 30.0f;
  yPosMin = 2.75f;
  cw::EventChannel<FinishLineCrossed>::Publish({playerScript ? playerScript->speed : 0.0f});
}

void InputController::LetGoOfGrabbedObject() {
  GrabbableObject* held = grabbedObject.Get();
  if (held) {
    cw::EventChannel<ClubReleased>::Publish({held->Owner()->name});
    held->UnGrabbed();
  }
  grabbedObject = nullptr;
  if (cw::Animator* a = anim.Get()) a->CrossFadeInFixedTime("Blend Tree", 0.25f);
  yPosMin = 0.0f;
}
