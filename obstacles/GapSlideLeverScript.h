// A gap closed by a lever the hand pushes along its slot, the switch's sideways axis on any heading of
// the track (SlideLock). Once the lever reaches the end of its travel (local x at or below -4.9),
// whatever pushed it there, it freezes, its indicator turns on, the bridge rises into place and the
// switch pays 5 points.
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

  void OnStart() override;
  void OnUpdate() override;

  static void Reflect(cw::TypeBuilder<GapSlideLeverScript>& t);
};
