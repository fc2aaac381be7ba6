/*
 * Makes a Bullet hinge from the frames that Joint supplies, turned to Bullet's axis convention,
 * and adds angle limits on request.
 */
#include "engine/physics/joints/HingeJoint.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace cw {

namespace {
// Bullet's hinge turns about the frame's z; ours about x (the joint's axis).
const btTransform kXToZ(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
}  // namespace

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
  t.Base<Joint>()
      .Field("useLimits", &HingeJoint::useLimits)
      .Field("minAngle", &HingeJoint::minAngle)
      .Field("maxAngle", &HingeJoint::maxAngle);
}

std::unique_ptr<btTypedConstraint> HingeJoint::MakeConstraint(btRigidBody& a, btRigidBody* b,
                                                              const btTransform& frameA, const btTransform& frameB) {
  std::unique_ptr<btHingeConstraint> hinge;
  if (b) {
    // Multiplying on the right turns each frame about its own y and keeps its origin at the
    // anchor; the same turn on both sides leaves the angle between them unchanged.
    hinge = std::make_unique<btHingeConstraint>(a, *b, frameA * kXToZ, frameB * kXToZ);
  } else {
    hinge = std::make_unique<btHingeConstraint>(a, frameA * kXToZ);
  }
  if (useLimits) {
    // Bullet takes a low limit above the high one as no limit at all, so the two are sorted first:
    // 30 and -200 become -180 and 30.
    const float lo = std::clamp(std::min(minAngle, maxAngle), -180.0f, 180.0f);
    const float hi = std::clamp(std::max(minAngle, maxAngle), -180.0f, 180.0f);
    hinge->setLimit(btRadians(lo), btRadians(hi));
  }
  return hinge;
}

CW_REGISTER_COMPONENT(HingeJoint)

}  // namespace cw
