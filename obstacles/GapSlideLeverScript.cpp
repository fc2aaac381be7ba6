/*
 * Polls the lever's local x each update and, on the first frame it is far enough along, latches
 * bridgeActivated, freezes the lever, pays and raises the bridge. OnStart has to constrain the
 * body first, so that pushes move it along the slot.
 */
#include "obstacles/GapSlideLeverScript.h"

#include "engine/physics/colliders/BoxCollider.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "obstacles/SlideLock.h"
#include "obstacles/SwitchReward.h"

CW_REGISTER_COMPONENT(GapSlideLeverScript)

void GapSlideLeverScript::Reflect(cw::TypeBuilder<GapSlideLeverScript>& t) {
  t.Field("lever", &GapSlideLeverScript::lever)
      .Field("bridge", &GapSlideLeverScript::bridge)
      .Field("onCircle", &GapSlideLeverScript::onCircle)
      .Field("offCircle", &GapSlideLeverScript::offCircle)
      .Field("bridgeActivated", &GapSlideLeverScript::bridgeActivated);
}

void GapSlideLeverScript::OnStart() {
  if (!lever) return;
  if (auto* body = lever->GetComponent<cw::RigidBody>()) {
    SlideLock::Along(Owner()->transform.Rotation()).ApplyTo(*body);
  }
}

void GapSlideLeverScript::OnUpdate() {
  if (!bridge || !lever || bridgeActivated) return;
  // The throw lies towards negative x: at -4.5 the lever is still short, at -4.9 or -5.2 it
  // counts.
  if (lever->transform.LocalPosition().x > kThrowLocalX) return;

  bridgeActivated = true;
  if (offCircle) offCircle->SetActive(false);
  if (onCircle) onCircle->SetActive(true);
  if (auto* box = lever->GetComponent<cw::BoxCollider>()) box->SetEnabled(false);
  if (auto* body = lever->GetComponent<cw::RigidBody>()) body->isKinematic = true;  // stays where it is
  SwitchReward::Pay(*Owner());
  // The bridge ends at local y 0, so its starting height sets how far it rises.
  cw::Tween::LocalMoveY(bridge.Get(), 0.0f, kBridgeTime).SetEase(cw::Ease::OutQuart);
}
