// The motion state of a kinematic body: the pose its object was last placed at. Bullet reads it at the
// start of each step and derives the body's velocity from the change since the step before.
#pragma once

#include <LinearMath/btMotionState.h>

namespace cw {

class KinematicMotionState : public btMotionState {
 public:
  btTransform pose = btTransform::getIdentity();

  void getWorldTransform(btTransform& t) const override { t = pose; }
  void setWorldTransform(const btTransform&) override {}  // the object, not Bullet, moves a kinematic body
};

}  // namespace cw
