// The tutorial hand: moves a screen element (a picture of a hand) endlessly along a figure eight,
// showing the steering gesture while the start prompt waits. Runs while its object is enabled.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class InfinityHand : public cw::Component {
  CW_COMPONENT(InfinityHand)

 public:
  cw::Ref<cw::SceneObject> slidingHand;

  // One lap, in interface units around the element's rest position (y up): the right loop, then the left.
  static const std::vector<cw::Vec3>& PathPoints();
  static constexpr float kLapSeconds = 2.0f;

  void OnEnable() override;
  void OnDisable() override;
  void StartHandSequence();

  static void Reflect(cw::TypeBuilder<InfinityHand>& t);
};
