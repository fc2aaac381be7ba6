#include "obstacles/PlankObstacle.h"

#include "engine/core/Random.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "events/GameEvents.h"
#include "obstacles/SlideLock.h"

CW_REGISTER_COMPONENT(PlankObstacle)

void PlankObstacle::Reflect(cw::TypeBuilder<PlankObstacle>& t) {
  t.Field("plank", &PlankObstacle::plank);
  t.Field("plankMR", &PlankObstacle::plankMR);
  t.Field("plankWrong", &PlankObstacle::plankWrong);
  t.Field("plankCorrect", &PlankObstacle::plankCorrect);
  t.Field("plankCorrectFlag", &PlankObstacle::plankCorrectFlag);
  t.Field("scoreGiven", &PlankObstacle::scoreGiven);
}

void PlankObstacle::OnStart() {
  // Drawn even without a plank, so a broken template does not shift the shared random sequence.
  const int r = cw::Random::Range(0, 10);
  cw::SceneObject* p = plank.Get();
  if (!p) return;

  cw::Vec3 local = p->transform.LocalPosition();
  bool right = r < 5;
  // On a bend one side can lie past the hand's reach: a plank nobody could push in would lose the level.
  if (right ? !canStartRight && canStartLeft : !canStartLeft && canStartRight) right = !right;
  local.x = right ? kStartOffset : -kStartOffset;
  p->transform.SetLocalPosition(local);

  plankMR = p->GetComponent<cw::MeshRenderer>();

  if (auto* body = p->GetComponent<cw::RigidBody>()) SlideLock::Along(transform().Rotation()).ApplyTo(*body);
}

void PlankObstacle::OnUpdate() {
  cw::SceneObject* p = plank.Get();
  if (!p) return;

  const float x = p->transform.LocalPosition().x;
  if (x >= -kInPlaceHalfWidth && x <= kInPlaceHalfWidth) {
    if (plankCorrectFlag) return;
    plankCorrectFlag = true;
    Tint(plankCorrect);
    if (scoreGiven) return;
    scoreGiven = true;
    Settle(*p);
    const cw::Vec3 at = transform().Position();
    cw::EventChannel<ScorePayment>::Publish({5, at});
    cw::EventChannel<PlankLocked>::Publish({Owner()->name, Owner()->tag, 5, at});
  } else if (plankCorrectFlag) {
    plankCorrectFlag = false;
    Tint(plankWrong);
  }
}

void PlankObstacle::Tint(cw::Color color) {
  cw::MeshRenderer* mr = plankMR.Get();
  if (!mr) return;
  // The renderer's own copy, so one plank turning green leaves the others alone.
  if (auto material = mr->GetMaterial()) material->SetColor("_ColorTint", color);
}

void PlankObstacle::Settle(cw::SceneObject& p) {
  if (auto* body = p.GetComponent<cw::RigidBody>()) body->isKinematic = true;
  cw::Tween::LocalMoveX(&p, 0.0f, kSettleTime);
}
