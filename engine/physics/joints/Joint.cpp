/*
 * Keeps a Bullet constraint in step with the state of the bodies it ties. Enabling and disabling
 * only register the joint with the physics world; Sync then releases, keeps or makes the
 * constraint, and the derived class's MakeConstraint chooses its type. Anchor and axis are read
 * only when a constraint is made, so Sync leaves a held one as it is.
 */
#include "engine/physics/joints/Joint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"

namespace cw {

namespace {

// A rotation taking x onto `axis`.
Quat FrameRotation(Vec3 axis) {
  const Vec3 a = SafeNormalize(axis, kRight);
  const float d = glm::dot(kRight, a);
  // Near-parallel vectors have a cross product close to zero, which cannot be normalized, so both
  // extremes are handled apart. For axis (0, 1, 0), d is 0 and the result is a quarter turn about
  // z.
  if (d > 0.99999f) return kIdentity;
  if (d < -0.99999f) return glm::angleAxis(glm::pi<float>(), kUp);
  return glm::normalize(glm::angleAxis(std::acos(d), glm::normalize(glm::cross(kRight, a))));
}

}  // namespace

Joint::Joint() = default;

Joint::~Joint() {
  if (world_ && registryIndex_ != SIZE_MAX) world_->Remove(this);
}

void Joint::Reflect(TypeBuilder<Joint>& t) {
  t.Field("connectedBody", &Joint::connectedBody)
      .Field("anchor", &Joint::anchor)
      .Field("axis", &Joint::axis)
      .Field("enableCollision", &Joint::enableCollision);
}

void Joint::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->Add(this);
}

void Joint::OnDisable() {
  if (world_) world_->Remove(this);
}

bool Joint::Uses(const RigidBody* body) const { return constraint_ && (bodyA_ == body || bodyB_ == body); }

void Joint::ReleaseConstraint(btDiscreteDynamicsWorld& world) {
  if (!constraint_) return;
  // The world keeps a plain pointer, so it must let go before the constraint is destroyed.
  world.removeConstraint(constraint_.get());
  constraint_.reset();
  bodyA_ = bodyB_ = nullptr;
}

void Joint::Sync(btDiscreteDynamicsWorld& world) {
  const RigidBody* a = Owner()->GetComponent<RigidBody>();
  const RigidBody* b = connectedBody.Get();
  auto usable = [](const RigidBody* r) { return r && r->body_ && r->inWorld_ && r->registryIndex_ != SIZE_MAX; };
  // No connected body means the world and is fine; one that is set but not yet usable holds the
  // joint back.
  bool ready = usable(a) && (!b || usable(b)) && a != b;
  if (ready) {
    const bool aDynamic = !a->applied_.isKinematic;
    const bool bDynamic = b && !b->applied_.isKinematic;
    ready = aDynamic || bDynamic;
  }
  if (constraint_ && (!ready || a != bodyA_ || b != bodyB_)) ReleaseConstraint(world);
  if (constraint_ || !ready) return;

  const Transform& t = Owner()->transform;
  const Vec3 worldAnchor = t.TransformPoint(anchor);
  const Quat worldFrame = glm::normalize(t.Rotation() * FrameRotation(axis));
  const btTransform frameWorld = ToBt(worldAnchor, worldFrame);
  // Both frames come from the same world frame, so they coincide at the start and the limits count
  // from this pose.
  const btTransform frameA = a->body_->getWorldTransform().inverse() * frameWorld;
  const btTransform frameB = b ? b->body_->getWorldTransform().inverse() * frameWorld : frameWorld;
  constraint_ = MakeConstraint(*a->body_, b ? b->body_.get() : nullptr, frameA, frameB);
  if (!constraint_) return;
  world.addConstraint(constraint_.get(), !enableCollision);
  if (!enableCollision && b) {
    // Contacts the two bodies already had would still be solved: drop their pairs so only the joint holds.
    btOverlappingPairCache* pairs = world.getBroadphase()->getOverlappingPairCache();
    for (btRigidBody* r : {a->body_.get(), b->body_.get()}) {
      if (r->getBroadphaseHandle()) pairs->cleanProxyFromPairs(r->getBroadphaseHandle(), world.getDispatcher());
    }
  }
  bodyA_ = a;
  bodyB_ = b;
  // A sleeping body would not respond to the new constraint until something else woke it.
  a->body_->activate(true);
  if (b) b->body_->activate(true);
}

}  // namespace cw
