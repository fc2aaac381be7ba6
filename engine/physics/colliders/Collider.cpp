/*
 * Ties a collider's life to the physics world: enabling registers it, disabling or destruction
 * removes it, and a change in the hierarchy marks it for reattachment.
 */
#include "engine/physics/colliders/Collider.h"

#include <btBulletCollisionCommon.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/scene/SceneObject.h"

namespace cw {

Collider::Collider() = default;

Collider::~Collider() {
  if (world_ && registryIndex_ != SIZE_MAX) world_->Remove(this);
}

void Collider::Reflect(TypeBuilder<Collider>& t) {
  t.Field("isTrigger", &Collider::isTrigger).Field("material", &Collider::material);
}

Vec3 Collider::WorldCenter() const {
  const Transform& t = Owner()->transform;
  const Vec3 c = Center();
  // The local origin maps to the object's own position, so the full transform can be skipped.
  if (c == Vec3(0.0f)) return t.Position();
  return t.TransformPoint(c);
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->Add(this);
}

void Collider::OnDisable() {
  if (world_) world_->Remove(this);
}

void Collider::OnHierarchyChanged() {
  if (world_ && registryIndex_ != SIZE_MAX) {
    // The nearest rigid body at or above this object may now be a different one.
    world_->MarkAttachDirty(this);
    world_->MarkStructureDirty();
  }
}

}  // namespace cw
