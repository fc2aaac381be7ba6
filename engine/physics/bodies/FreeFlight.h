// A body's fall carried on without the physics: once nothing is left for it to meet (a fracture piece
// or a wall's piece fallen far below what it stood on), its body and colliders go off and it moves on
// by itself as a free body would, gravity adding to its speed each frame and turning with the spin it
// had, at no cost to the physics step.
#pragma once

#include "engine/core/Math.h"

namespace cw {

class RigidBody;
class Transform;

class FreeFlight {
 public:
  // Takes the body's flight over (its body and the colliders on its object off); false, changing
  // nothing, unless it is an enabled dynamic body on its way down.
  bool Begin(RigidBody& body);
  bool Flying() const { return flying_; }
  // One frame of the flight: speed first, then the move.
  void Advance(Transform& t, float dt);

 private:
  bool flying_ = false;
  Vec3 velocity_{0.0f};
  Vec3 spin_{0.0f};  // degrees per second about each world axis
  Vec3 gravity_{0.0f};
};

}  // namespace cw
