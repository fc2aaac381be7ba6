#include "engine/fracture/FracturePiece.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"

namespace cw {

void FracturePiece::Reflect(TypeBuilder<FracturePiece>& t) {
  t.Field("lifetime", &FracturePiece::lifetime).Field("shrinkTime", &FracturePiece::shrinkTime);
}

void FracturePiece::OnEnable() {
  age_ = 0.0f;
  fullScale_ = transform().LocalScale();
}

void FracturePiece::OnUpdate() {
  if (lifetime <= 0.0f) return;
  age_ += Time::deltaTime();
  const float left = lifetime - age_;
  if (left <= 0.0f) {
    SceneObject::Destroy(Owner());
    return;
  }
  if (shrinkTime > 0.0f && left < shrinkTime) {
    transform().SetLocalScale(fullScale_ * std::max(left / shrinkTime, 0.0f));
  }
}

CW_REGISTER_COMPONENT(FracturePiece)

}  // namespace cw
