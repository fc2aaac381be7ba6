/*
 * Carries a fall on after the physics lets go of it. Begin copies the body's motion and gravity
 * before disabling the body and its colliders, and Advance works from those copies alone.
 */
#include "engine/physics/bodies/FreeFlight.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/scene/SceneObject.h"

namespace cw {

bool FreeFlight::Begin(RigidBody& body) {
  if (flying_ || !body.IsEnabled() || body.isKinematic) return false;
  const Vec3 velocity = body.Velocity();
  if (velocity.y >= 0.0f) return false;  // still on its way up or sideways: it may yet land on something
  velocity_ = velocity;
  spin_ = body.AngularVelocity();
  const PhysicsWorld* physics = PhysicsWorld::Get();
  gravity_ = body.useGravity && physics ? physics->Gravity() : Vec3(0.0f);
  body.SetEnabled(false);
  for (Collider* c : body.Owner()->GetComponents<Collider>()) c->SetEnabled(false);
  flying_ = true;
  return true;
}

void FreeFlight::Advance(Transform& t, float dt) {
  velocity_ += gravity_ * dt;
  Quat rotation = t.Rotation();
  const float turn = glm::length(spin_);
  // spin_ is in degrees per second: 90 with a dt of 0.02 turns 1.8 degrees. Without spin there is
  // no axis, and the division would be by zero.
  if (turn > 0.0f) rotation = glm::normalize(glm::angleAxis(glm::radians(turn) * dt, spin_ / turn) * rotation);
  t.SetPose(t.Position() + velocity_ * dt, rotation);
}

}  // namespace cw
