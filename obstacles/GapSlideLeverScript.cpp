#include "obstacles/GapSlideLeverScript.h"

#include <cmath>

#include "engine/physics/colliders/BoxCollider.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "obstacles/SwitchReward.h"

CW_REGISTER_COMPONENT(GapSlideLeverScript)

void GapSlideLeverScript::Reflect(cw::TypeBuilder<GapSlideLeverScript>& t) {
  t.Field("lever", &GapSlideLeverScript::lever)
      .Field("bridge", &GapSlideLeverScript::bridge)
      .Field("onCircle", &GapSlideLeverScript::onCircle)
      .Field("offCircle", &GapSlideLeverScript::offCircle)
      .Field("bridgeActivated", &GapSlideLeverScript::bridgeActivated);
}

int32_t GapSlideLeverScript::AxisLockFor(cw::Vec3 right, int32_t current) {
  int32_t code = current;
  if (std::fabs(right.x) <= 0.5f) code = kSlideAlongZ;
  // Checked second, so it wins when both apply.
  if (std::fabs(right.z) <= 0.5f) code = kSlideAlongX;
  return code;
}

void GapSlideLeverScript::OnStart() {
  if (!lever) return;
  if (auto* body = lever->GetComponent<cw::RigidBody>()) {
    body->SetConstraints(AxisLockFor(Owner()->transform.Right(), body->constraints));
  }
}

void GapSlideLeverScript::OnUpdate() {
  if (!bridge || !lever || bridgeActivated) return;
  if (lever->transform.LocalPosition().x > kThrowLocalX) return;

  bridgeActivated = true;
  if (offCircle) offCircle->SetActive(false);
  if (onCircle) onCircle->SetActive(true);
  if (auto* box = lever->GetComponent<cw::BoxCollider>()) box->SetEnabled(false);
  if (auto* body = lever->GetComponent<cw::RigidBody>()) body->isKinematic = true;  // stays where it is
  SwitchReward::Pay(*Owner());
  cw::Tween::LocalMoveY(bridge.Get(), 0.0f, kBridgeTime).SetEase(cw::Ease::OutQuart);
}
