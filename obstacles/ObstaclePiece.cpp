#include "obstacles/ObstaclePiece.h"

#include <cmath>

#include "engine/physics/colliders/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "obstacles/ObstacleBuilder.h"

CW_REGISTER_COMPONENT(ObstaclePiece)

void ObstaclePiece::Reflect(cw::TypeBuilder<ObstaclePiece>& t) {
  t.Field("killHeight", &ObstaclePiece::killHeight);
  t.Field("phasing", &ObstaclePiece::phasing);
  t.Field("maxKnockSpeed", &ObstaclePiece::maxKnockSpeed);
  t.Method("PhaseOut", &ObstaclePiece::PhaseOut);
}

cw::RigidBody* ObstaclePiece::Body() {
  if (!body_) body_ = Owner()->GetComponent<cw::RigidBody>();
  return body_.Get();
}

void ObstaclePiece::OnUpdate() {
  if (phasing) return;
  // A sleeping piece has not moved since it was last above the kill height.
  if (cw::RigidBody* body = Body(); body && body->IsSleeping()) return;
  if (transform().Position().y <= killHeight) cw::SceneObject::Destroy(Owner());
}

void ObstaclePiece::OnPhysicsStep() {
  if (maxKnockSpeed <= 0.0f) return;
  cw::RigidBody* body = Body();
  if (!body || body->isKinematic || body->IsSleeping()) return;
  const cw::Vec3 v = body->Velocity();
  const float across = std::sqrt(v.x * v.x + v.z * v.z);
  if (across <= maxKnockSpeed) return;
  const float keep = maxKnockSpeed / across;
  body->SetVelocity(cw::Vec3(v.x * keep, v.y, v.z * keep));
}

void ObstaclePiece::OnCollisionBegin(const cw::Collision& collision) {
  // The hand and a held club are kinematic; a flying piece counts by its speed. Track contacts
  // (no body) and pieces settling against each other wake nothing.
  const cw::RigidBody* other = collision.otherBody;
  if (!other) return;
  const float speed = glm::length(collision.relativeVelocity);
  if (!other->isKinematic && speed < kWakeImpactSpeed) return;
  cw::SceneObject* wall = Owner()->Parent();
  if (!wall || !wall->GetComponent<ObstacleBuilder>()) return;
  for (cw::SceneObject* child : wall->Children()) {
    if (child == Owner()) continue;
    if (cw::RigidBody* body = child->GetComponent<cw::RigidBody>(); body && body->IsSleeping()) body->WakeUp();
  }
}

void ObstaclePiece::OnTriggerEnter(cw::Collider& other) {
  if (other.Owner() && other.Owner()->tag == "Checkers") PhaseOut();
}

void ObstaclePiece::PhaseOut() {
  if (phasing) return;  // a second finish-line contact must not restart the shrink
  phasing = true;
  for (auto* collider : Owner()->GetComponents<cw::Collider>()) collider->SetEnabled(false);
  cw::Ref<cw::SceneObject> self = Owner();
  cw::Tween::Scale(Owner(), 0.0f, 2.0f).OnComplete([self] {
    if (self) cw::SceneObject::Destroy(self.Get());
  });
}
