#include "hand/GrabbableObject.h"

#include "engine/physics/Collision.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "events/GameState.h"
#include "hand/InputController.h"
#include "obstacles/HandStrike.h"
#include "runner/PlayerScript.h"

CW_REGISTER_COMPONENT(GrabbableObject)

void GrabbableObject::Reflect(cw::TypeBuilder<GrabbableObject>& t) {
  t.Field("grabPos", &GrabbableObject::grabPos);
  t.Field("grabRot", &GrabbableObject::grabRot);
  t.Field("minYPos", &GrabbableObject::minYPos);
  t.Field("grabbable", &GrabbableObject::grabbable);
  t.Field("rb", &GrabbableObject::rb);
  t.Field("collideAndScore", &GrabbableObject::collideAndScore);
  t.Field("particles", &GrabbableObject::particles);
  t.Method("Grabbed", &GrabbableObject::Grabbed);
  t.Method("UnGrabbed", &GrabbableObject::UnGrabbed);
}

void GrabbableObject::Grabbed() {
  grabbable = false;
  if (cw::RigidBody* body = rb.Get()) body->isKinematic = true;
  if (cw::SceneObject* fx = particles.Get()) fx->SetActive(false);
}

void GrabbableObject::UnGrabbed() {
  cw::SceneObject* self = Owner();
  cw::SceneObject* levelRoot = GameState::instance ? GameState::instance->Owner() : nullptr;
  self->transform.SetParent(levelRoot, true);
  if (cw::RigidBody* body = rb.Get()) {
    body->isKinematic = false;
    body->constraints = 0;
    body->WakeUp();
  }
  self->layer = 0;
  self->tag = "Untagged";
  // A release during the grab's own move and turn ends them, or they would carry on in the new parent.
  cw::Tween::Kill(static_cast<const cw::Object*>(self));
  cw::Ref<cw::SceneObject> life = self;
  cw::Tween::Scale(self, 0.0f, 1.0f).SetEase(cw::Ease::InBounce).OnComplete([life] {
    if (life) cw::SceneObject::Destroy(life.Get());
  });
}

void GrabbableObject::OnCollisionBegin(const cw::Collision& collision) {
  if (!collideAndScore || !collision.other) return;
  const GameState* gm = GameState::instance;
  // Before the start (and after a death) the level is only settling: a ball coming to rest on its
  // column must not pay a point nobody earned, nor buzz the phone while the level loads.
  if (!gm || !gm->gameStarted || !gm->playerScript || !gm->playerScript->inputController) return;
  InputController& hand = *gm->playerScript->inputController;
  if (!Remember(hand, *collision.other)) return;
  HandStrike::PayPoint(*collision.other);
  cw::Haptics::Play(cw::HapticPreset::LightImpact);
}

bool GrabbableObject::Remember(InputController& hand, const cw::SceneObject& struck) {
  const int32_t id = struck.InstanceId();
  if (hand.HasSeen(id) || struck.layer != kScoringLayer) {
    cw::Haptics::Play(cw::HapticPreset::LightImpact);
    return false;
  }
  hand.objectIDs.push_back(id);
  return true;
}
