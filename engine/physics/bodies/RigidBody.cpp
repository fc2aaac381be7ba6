/*
 * Ties a component's fields and calls to a Bullet body that the physics world builds. Most calls
 * go through EnsureBody first, which syncs the world when the body is not built yet or its
 * kinematic state is out of date. Velocities set while there is still no body are kept as pending
 * values. Spin is in degrees per second for callers and in radians inside Bullet, so it is
 * converted on the way in and out.
 */
#include "engine/physics/bodies/RigidBody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/physics/bodies/KinematicMotionState.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"

namespace cw {

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
  // SIZE_MAX marks a body that is not in the world's registry, so there is nothing to remove.
  if (world_ && registryIndex_ != SIZE_MAX) world_->Remove(this);
}

void RigidBody::Reflect(TypeBuilder<RigidBody>& t) {
  // constraintFrame and debrisSet are not registered here; they are set from code.
  t.Field("mass", &RigidBody::mass)
      .Above(0)
      .Field("drag", &RigidBody::drag)
      .AtLeast(0)
      .Field("angularDrag", &RigidBody::angularDrag)
      .AtLeast(0)
      .Field("useGravity", &RigidBody::useGravity)
      .Field("isKinematic", &RigidBody::isKinematic)
      .Field("canSleep", &RigidBody::canSleep)
      .Field("restBeforeSleep", &RigidBody::restBeforeSleep)
      .Field("startAsleep", &RigidBody::startAsleep)
      .Field("constraints", &RigidBody::constraints)
      .Field("collisionDetection", &RigidBody::collisionDetection);
}

void RigidBody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->Add(this);
}

void RigidBody::OnDisable() {
  if (world_) world_->Remove(this);
}

void RigidBody::OnHierarchyChanged() {
  if (!world_ || registryIndex_ == SIZE_MAX) return;
  // Colliders below may now belong to another body, and this body to another depth.
  for (Collider* c : Owner()->GetComponentsInChildren<Collider>(true)) {
    if (c->registryIndex_ != SIZE_MAX) world_->MarkAttachDirty(c);
  }
  // colliders_ may still list colliders that have left this object's subtree, which the walk above
  // no longer reaches.
  for (Collider* c : colliders_) world_->MarkAttachDirty(c);
  world_->MarkStructureDirty();
}

bool RigidBody::EnsureBody() const {
  // A sync builds registered bodies only, so here the answer is just whether a body exists
  // already.
  if (!world_ || registryIndex_ == SIZE_MAX) return body_ != nullptr;
  // A body made this frame, or just switched between kinematic and dynamic, is set up now, so a push
  // given in the same breath (a ragdoll's first impulse) is not lost.
  if (!body_ || applied_.isKinematic != isKinematic) world_->Sync();
  return body_ != nullptr;
}

Vec3 RigidBody::Velocity() const {
  if (!EnsureBody()) return hasPendingVelocity_ ? pendingVelocity_ : Vec3(0.0f);
  return FromBt(body_->getLinearVelocity());
}

void RigidBody::SetVelocity(Vec3 v) {
  if (!EnsureBody()) {
    pendingVelocity_ = v;
    hasPendingVelocity_ = true;
    return;
  }
  if (isKinematic) return;  // a kinematic body's velocity comes from its moves
  body_->setLinearVelocity(ToBt(v));
  // Setting zero leaves a sleeping body asleep.
  if (v != Vec3(0.0f)) body_->activate(true);
}

Vec3 RigidBody::AngularVelocity() const {
  if (!EnsureBody()) return hasPendingAngular_ ? pendingAngular_ : Vec3(0.0f);
  return glm::degrees(FromBt(body_->getAngularVelocity()));
}

void RigidBody::SetAngularVelocity(Vec3 degreesPerSecond) {
  if (!EnsureBody()) {
    pendingAngular_ = degreesPerSecond;
    hasPendingAngular_ = true;
    return;
  }
  if (isKinematic) return;
  body_->setAngularVelocity(ToBt(glm::radians(degreesPerSecond)));
  if (degreesPerSecond != Vec3(0.0f)) body_->activate(true);
}

Vec3 RigidBody::WorldCenterOfMass() const {
  if (!EnsureBody()) return Owner()->transform.Position();
  return FromBt(body_->getCenterOfMassPosition());
}

Vec3 RigidBody::PointVelocityBeforeStep(Vec3 worldPoint) const {
  if (!body_) return Vec3(0.0f);
  // Linear velocity plus spin cross arm, in radians: a spin of (0, 0, 2) adds (0, 2, 0) at a point
  // 1 along x from the centre. The velocities are from the step's start, but the arm uses the
  // centre of mass as it is now.
  return stepStartVelocity_ + glm::cross(stepStartAngular_, worldPoint - FromBt(body_->getCenterOfMassPosition()));
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
  // An inverse mass of 0 means Bullet treats the body as immovable, and it would make the division
  // below fail.
  if (!EnsureBody() || isKinematic || body_->getInvMass() == 0) return;
  const float m = 1.0f / body_->getInvMass();
  switch (mode) {
    case ForceMode::Force:
      body_->applyCentralForce(ToBt(force));
      break;
    case ForceMode::Acceleration:
      // Bullet divides by mass when it applies a force or impulse, so multiplying by it first
      // cancels that out. With mass 4, a VelocityChange of 3 becomes an impulse of 12 and changes
      // the speed by 3.
      body_->applyCentralForce(ToBt(force * m));
      break;
    case ForceMode::Impulse:
      body_->applyCentralImpulse(ToBt(force));
      break;
    case ForceMode::VelocityChange:
      body_->applyCentralImpulse(ToBt(force * m));
      break;
  }
  body_->activate(true);
}

namespace {
// The world inertia tensor times v; axes without inertia (flat shapes) take nothing.
btVector3 InertiaTimes(const btRigidBody& b, const btVector3& v) {
  const btMatrix3x3& r = b.getWorldTransform().getBasis();
  const btVector3 inv = b.getInvInertiaDiagLocal();
  // A vector on the left multiplies by the transpose, which for a rotation is the inverse.
  btVector3 local = v * r;  // into the body's axes
  for (int i = 0; i < 3; ++i) local[i] = inv[i] > 0 ? local[i] / inv[i] : 0;
  return r * local;
}
}  // namespace

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
  if (!EnsureBody() || isKinematic || body_->getInvMass() == 0) return;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
      body_->applyTorque(t);
      break;
    case ForceMode::Acceleration:
      // Multiplying by the inertia cancels the inverse inertia Bullet applies, as the mass does in
      // AddForce.
      body_->applyTorque(InertiaTimes(*body_, t));
      break;
    case ForceMode::Impulse:
      body_->applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      body_->applyTorqueImpulse(InertiaTimes(*body_, t));
      break;
  }
  body_->activate(true);
}

void RigidBody::AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier, ForceMode mode) {
  if (!EnsureBody() || isKinematic) return;
  const Vec3 com = WorldCenterOfMass();
  // The push comes from below the centre by upwardsModifier, which tilts it upwards.
  const Vec3 from = centre - Vec3(0.0f, upwardsModifier, 0.0f);
  // Fall-off is measured from the true centre, while the direction comes from the lowered one.
  // With force 10, radius 4 and distance 1, scale is 0.75 and the push 7.5.
  const float distance = glm::length(com - centre);
  float scale = 1.0f;
  if (radius > 0.0f) {
    if (distance >= radius) return;
    scale = 1.0f - distance / radius;
  }
  const Vec3 dir = SafeNormalize(com - from, kUp);
  AddForce(dir * (force * scale), mode);
}

void RigidBody::Sleep() {
  if (!EnsureBody() || isKinematic || !canSleep) return;
  // Velocities are cleared first, or the body would take up its old motion again on waking.
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->forceActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
  if (!EnsureBody()) return;
  if (!canSleep || isKinematic) return;  // never asleep
  body_->activate(true);
}

bool RigidBody::IsSleeping() const {
  // Reads body_ without EnsureBody, so asking never triggers a sync; a body not built yet counts
  // as awake, even with startAsleep set.
  if (!body_ || isKinematic) return false;
  return body_->getActivationState() == ISLAND_SLEEPING;
}

CW_REGISTER_COMPONENT(RigidBody)

}  // namespace cw
