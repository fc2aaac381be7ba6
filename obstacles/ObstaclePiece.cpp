#include "obstacles/ObstaclePiece.h"

#include <algorithm>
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
  t.Field("knockSpeed", &ObstaclePiece::knockSpeed);
  t.Method("PhaseOut", &ObstaclePiece::PhaseOut);
}

cw::RigidBody* ObstaclePiece::Body() {
  if (cw::RigidBody* body = body_.Get()) return body;
  body_ = Owner()->GetComponent<cw::RigidBody>();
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

namespace {

// The hand and what it holds sit under the hand's scene object, on the hand's layer; the hand rides
// under the runner. Returns the hand's scene object, or none when `o` is not part of it.
const cw::SceneObject* HandOf(const cw::SceneObject* o) {
  const cw::SceneObject* hand = nullptr;
  for (; o && o->layer == ObstaclePiece::kHandLayer; o = o->Parent()) hand = o;
  return hand;
}

}  // namespace

void ObstaclePiece::KnockAway(const cw::SceneObject& hand) {
  cw::RigidBody* body = Body();
  const cw::SceneObject* runner = hand.Parent();
  if (!body || body->isKinematic || !runner || knockSpeed <= 0.0f) return;
  // Away from the hand across the track, and forwards when the hand is behind it, but never back
  // towards the runner: a giant hand sends what it touches flying off the track, not into him.
  const cw::Vec3 right = runner->transform.Right(), forward = runner->transform.Forward();
  const cw::Vec3 off = transform().Position() - hand.transform.Position();
  const float across = glm::dot(off, right);
  const float ahead = std::max(glm::dot(off, forward), 0.0f);
  // Nor across his way just ahead of him: a piece beside his line goes out on its own side.
  const cw::Vec3 fromRunner = transform().Position() - runner->transform.Position();
  const float side = glm::dot(fromRunner, right);
  float out = across;
  if (glm::dot(fromRunner, forward) < kClearAhead && std::fabs(side) > kOnHisLine && out * side < 0.0f) out = -out;
  cw::Vec3 dir = out * cw::Vec3(right.x, 0.0f, right.z) + ahead * cw::Vec3(forward.x, 0.0f, forward.z);
  if (glm::length(dir) < 1e-4f) dir = cw::Vec3(right.x, 0.0f, right.z);
  dir = glm::normalize(dir);
  const cw::Vec3 v = body->Velocity();
  const float speed = std::max(knockSpeed, std::sqrt(v.x * v.x + v.z * v.z));
  body->SetVelocity(cw::Vec3(dir.x * speed, v.y, dir.z * speed));
}

void ObstaclePiece::OnCollisionBegin(const cw::Collision& collision) {
  // The hand and a held club are kinematic; a flying piece counts by its speed. Track contacts
  // (no body) and pieces settling against each other wake nothing.
  const cw::RigidBody* other = collision.otherBody;
  if (!other) return;
  if (other->isKinematic) {
    if (const cw::SceneObject* hand = HandOf(other->Owner())) KnockAway(*hand);
  }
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
