// A piece of a broken object. It lives `lifetime` seconds of game time after it appears, shrinking to
// nothing over the last `shrinkTime` of them (its collider shrinks with it), then removes itself. One
// that falls away (see fallAway) finishes its fall without the physics.
// A lifetime of 0 or less keeps it for good. The root that holds a broken object's pieces carries one
// too (without shrinking), so the whole set goes at once.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace cw {

class FracturePiece : public Component {
  CW_COMPONENT(FracturePiece)
 public:
  float lifetime = 4.0f;
  float shrinkTime = 0.5f;
  // Once a piece is falling more than this far below where it appeared, it has left whatever it broke
  // on and nothing is left to meet: it falls on by itself (the same flight, its body and colliders off)
  // and costs the physics step nothing. 0 or less: it stays a body all its life.
  float fallAway = 0.0f;

  static void Reflect(TypeBuilder<FracturePiece>& t);

  float Age() const { return age_; }

  void OnEnable() override;
  void OnUpdate() override;

 private:
  void LeaveThePhysics();

  float age_ = 0.0f;
  Vec3 fullScale_{1.0f};
  float startHeight_ = 0.0f;
  bool flying_ = false;   // falling by itself, off the physics
  Vec3 velocity_{0.0f};
  Vec3 spin_{0.0f};       // degrees per second about each world axis
  Vec3 gravity_{0.0f};
};

}  // namespace cw
