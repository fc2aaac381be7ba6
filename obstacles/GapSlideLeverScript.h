// A gap closed by a lever the hand pushes along its slot. Once the lever reaches the end of its travel
// (local x at or below -4.9), whatever pushed it there, it freezes, its indicator turns on, the bridge
// rises into place and the switch pays 5 points.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class GapSlideLeverScript : public cw::Component {
  CW_COMPONENT(GapSlideLeverScript)

 public:
  cw::Ref<cw::SceneObject> lever;
  cw::Ref<cw::SceneObject> bridge;
  cw::Ref<cw::SceneObject> onCircle;
  cw::Ref<cw::SceneObject> offCircle;
  bool bridgeActivated = false;

  static constexpr float kThrowLocalX = -4.9f;
  static constexpr float kBridgeTime = 0.7f;
  // Axis locks by the switch's sideways direction: slide along world z, or along world x.
  static constexpr int32_t kSlideAlongZ = 118;
  static constexpr int32_t kSlideAlongX = 124;

  void OnStart() override;
  void OnUpdate() override;

  // The lock for a switch whose right-hand direction in world space is `right` (0 for none).
  static int32_t AxisLockFor(cw::Vec3 right, int32_t current);

  static void Reflect(cw::TypeBuilder<GapSlideLeverScript>& t);
};
