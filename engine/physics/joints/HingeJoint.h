// A hinge: the bodies turn about `axis` through `anchor` only. With useLimits, the turn stays within
// [minAngle, maxAngle] degrees of the pose the joint was made at.
#pragma once

#include "engine/physics/joints/Joint.h"

namespace cw {

class HingeJoint : public Joint {
  CW_COMPONENT(HingeJoint)
 public:
  bool useLimits = false;
  float minAngle = -45.0f;
  float maxAngle = 45.0f;

  static void Reflect(TypeBuilder<HingeJoint>& t);

 protected:
  std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                    const btTransform& frameB) override;
};

}  // namespace cw
