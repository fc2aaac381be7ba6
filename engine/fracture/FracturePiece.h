// A piece of a broken object. It lives `lifetime` seconds of game time after it appears, shrinking to
// nothing over the last `shrinkTime` of them (its collider shrinks with it), then removes itself.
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

  static void Reflect(TypeBuilder<FracturePiece>& t);

  float Age() const { return age_; }

  void OnEnable() override;
  void OnUpdate() override;

 private:
  float age_ = 0.0f;
  Vec3 fullScale_{1.0f};
};

}  // namespace cw
