// A ball joint with limits, for ragdoll shoulders, hips and necks: the connected body's `axis` may
// swing within a cone (swingLimit1 degrees about the frame's z, swingLimit2 about its y) and twist
// about itself by up to twistLimit degrees either way, measured from the pose the joint was made at.
#pragma once

#include "engine/physics/joints/Joint.h"

namespace cw {

class ConeTwistJoint : public Joint {
  CW_COMPONENT(ConeTwistJoint)
 public:
  float swingLimit1 = 45.0f;
  float swingLimit2 = 45.0f;
  float twistLimit = 20.0f;

  static void Reflect(TypeBuilder<ConeTwistJoint>& t);

 protected:
  std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                    const btTransform& frameB) override;
};

}  // namespace cw
