#include "engine/fracture/FracturePiece.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/scene/SceneObject.h"

namespace cw {

void FracturePiece::Reflect(TypeBuilder<FracturePiece>& t) {
  t.Field("lifetime", &FracturePiece::lifetime)
      .Field("shrinkTime", &FracturePiece::shrinkTime)
      .Field("fallAway", &FracturePiece::fallAway);
}

void FracturePiece::OnEnable() {
  age_ = 0.0f;
  fullScale_ = transform().LocalScale();
  startHeight_ = transform().Position().y;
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
  if (!flight_.Flying()) {
    // This frame's move is the physics' own; the flight by itself starts with the next.
    if (fallAway > 0.0f && transform().Position().y < startHeight_ - fallAway) {
      if (auto* body = Owner()->GetComponent<RigidBody>()) flight_.Begin(*body);
    }
  } else {
    flight_.Advance(transform(), Time::deltaTime());
  }
}

CW_REGISTER_COMPONENT(FracturePiece)

}  // namespace cw
