/*
 * Makes a Bullet cone-twist constraint from the frames that Joint supplies, with the swing and
 * twist limits converted from degrees to radians.
 */
#include "engine/physics/joints/ConeTwistJoint.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace cw {

void ConeTwistJoint::Reflect(TypeBuilder<ConeTwistJoint>& t) {
  t.Base<Joint>()
      .Field("swingLimit1", &ConeTwistJoint::swingLimit1)
      .Field("swingLimit2", &ConeTwistJoint::swingLimit2)
      .Field("twistLimit", &ConeTwistJoint::twistLimit);
}

std::unique_ptr<btTypedConstraint> ConeTwistJoint::MakeConstraint(btRigidBody& a, btRigidBody* b,
                                                                  const btTransform& frameA, const btTransform& frameB) {
  std::unique_ptr<btConeTwistConstraint> cone;
  if (b) {
    // Bullet's cone also twists about the frame's x, so the frames go in unturned, unlike the
    // hinge's.
    cone = std::make_unique<btConeTwistConstraint>(a, *b, frameA, frameB);
  } else {
    cone = std::make_unique<btConeTwistConstraint>(a, frameA);
  }
  // A limit reaches equally far both ways, so its sign carries nothing: -45 acts as 45, and 200 is
  // cut to 180.
  auto limit = [](float degrees) { return btRadians(std::clamp(std::fabs(degrees), 0.0f, 180.0f)); };
  cone->setLimit(limit(swingLimit1), limit(swingLimit2), limit(twistLimit));
  return cone;
}

CW_REGISTER_COMPONENT(ConeTwistJoint)

}  // namespace cw
