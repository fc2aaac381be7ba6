// Removes its scene object `delay` seconds of game time after the object's first frame, even if the
// object is deactivated in between.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class DestroyDelayed : public cw::Component {
  CW_COMPONENT(DestroyDelayed)

 public:
  float delay = 1.0f;

  void OnStart() override;
  // The scheduled removal; runs by name through the delayed call.
  void DestroyNow();

  static void Reflect(cw::TypeBuilder<DestroyDelayed>& t);
};
