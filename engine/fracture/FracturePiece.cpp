#include "engine/fracture/FracturePiece.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/scene/SceneObject.h"

namespace cw {

void FracturePiece::Reflect(TypeBuilder<FracturePiece>& t) {
  t.Field("lifetime", &FracturePiece::lifetime)
      .Field("shrinkTime", &FracturePiece::shrinkTime)
      .Field("fallAway", &FracturePiece::fallAway);
}

void FracturePiece::OnEnable() {
  age_ = 0.0f;
  fullScale_ = transform().LocalScale();
  startHeight_ = transform().Position().y;
}

void FracturePiece::LeaveThePhysics() {
  auto* body = Owner()->GetComponent<RigidBody>();
  if (!body || !body->IsEnabled() || body->isKinematic) return;
  const Vec3 velocity = body->Velocity();
  if (velocity.y >= 0.0f) return;  // still on its way up or sideways: it may yet land on something
  velocity_ = velocity;
  spin_ = body->AngularVelocity();
  const PhysicsWorld* physics = PhysicsWorld::Get();
  gravity_ = body->useGravity && physics ? physics->Gravity() : Vec3(0.0f);
  body->SetEnabled(false);
  for (Collider* c : Owner()->GetComponents<Collider>()) c->SetEnabled(false);
  flying_ = true;
}

void FracturePiece::OnUpdate() {
  if (lifetime <= 0.0f) return;
  age_ += Time::deltaTime();
  const float left = lifetime - age_;
  if (left <= 0.0f) {
    SceneObject::Destroy(Owner());
    return;
  }
  if (shrinkTime > 0.0f && left < shrinkTime) {
    transform().SetLocalScale(fullScale_ * std::max(left / shrinkTime, 0.0f));
  }
  if (!flying_) {
    // This frame's move is the physics' own; the flight by itself starts with the next.
    if (fallAway > 0.0f && transform().Position().y < startHeight_ - fallAway) LeaveThePhysics();
  } else {
    // The step the physics would take for a free body: speed first, then the move.
    const float dt = Time::deltaTime();
    velocity_ += gravity_ * dt;
    Transform& t = transform();
    Quat rotation = t.Rotation();
    const float turn = glm::length(spin_);
    if (turn > 0.0f) rotation = glm::normalize(glm::angleAxis(glm::radians(turn) * dt, spin_ / turn) * rotation);
    t.SetPose(t.Position() + velocity_ * dt, rotation);
  }
}

CW_REGISTER_COMPONENT(FracturePiece)

}  // namespace cw
