// The contact half of the hand: what a solid contact does (what is struck answers through its
// StruckByHand, then grabbing and the once-only scoring of the scoring layer), what trigger volumes do (finish line, end sequence,
// checkpoints, lift volumes), the finish line itself and letting go of a held object.
#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/platform/Haptics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "events/GameEvents.h"
#include "events/GameState.h"
#include "end/EndPlatform.h"
#include "hand/GrabbableObject.h"
#include "hand/InputController.h"
#include "obstacles/HandStrike.h"
#include "runner/FlagCheckpoint.h"
#include "runner/PlayerScript.h"

namespace {

constexpr float kLiftCeiling = 8.0f;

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
  if (!GameState::instance || !GameState::instance->gameStarted) return;
  // A held object is the hand's club: the hand itself touches nothing meanwhile.
  if (grabbedObject) return;

  // What the hand strikes answers first (a gap button presses, a vase breaks, a multiplier wall bursts);
  // anything else on the scoring layer pays its point the first time it is touched.
  bool answered = false;
  if (StruckByHand* target = o->GetComponentInParent<StruckByHand>()) {
    const bool firstTouch = o->layer == GrabbableObject::kScoringLayer && !HasSeen(o->InstanceId());
    const float z = playerScript ? playerScript->transform().LocalPosition().z : 0.0f;
    answered = target->OnStruckByHand({*o, collision, firstTouch, WallExplosionForce(z, startZMovement, endZMovement)});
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

  if (!GrabbableObject::Remember(*this, *o) || answered) return;
  HandStrike::PayPoint(*o);
  cw::Haptics::Play(cw::HapticPreset::LightImpact);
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
    const bool running = GameState::instance && GameState::instance->gameStarted;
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

  const GameState* gm = GameState::instance;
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
