// Base of the joints between rigid bodies (HingeJoint, ConeTwistJoint). A joint sits on an object with
// a rigid body and ties it to `connectedBody` (or to its place in the world when that is empty).
// `anchor` is a point and `axis` a direction in the object's local space.
//
// A joint holds only while at least one of its bodies is dynamic: between kinematic bodies (a ragdoll
// that the animation still drives) it is released, and it is made again, from the poses the bodies have
// at that moment, once they fall. Its limits are measured from that pose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/Math.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class btTypedConstraint;
class btRigidBody;
class btDiscreteDynamicsWorld;
class btTransform;

namespace cw {

class PhysicsWorld;

class Joint : public Component {
 public:
  Joint();
  ~Joint() override;

  Ref<RigidBody> connectedBody;
  Vec3 anchor{0.0f};
  Vec3 axis{1.0f, 0.0f, 0.0f};
  bool enableCollision = false;  // whether the two bodies still collide with each other

  static void Reflect(TypeBuilder<Joint>& t);

  // True while the constraint is in the simulation.
  bool IsHolding() const { return constraint_ != nullptr; }
  btTypedConstraint* Handle() const { return constraint_.get(); }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // The constraint between a and b (b may be null: the world). frameA and frameB are the joint's frame
  // (x along `axis`) in each body's space; frameB is in world space when b is null.
  virtual std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                            const btTransform& frameB) = 0;

 private:
  friend class PhysicsWorld;
  void Sync(btDiscreteDynamicsWorld& world);
  void ReleaseConstraint(btDiscreteDynamicsWorld& world);
  bool Uses(const RigidBody* body) const;

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btTypedConstraint> constraint_;
  const RigidBody* bodyA_ = nullptr;
  const RigidBody* bodyB_ = nullptr;
  size_t registryIndex_ = SIZE_MAX;
};

}  // namespace cw
