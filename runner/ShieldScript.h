// Marks the shield pickup lying on the track. It has no fields and no behaviour of its own: the pickup
// is scenery the hand may knock away for a point.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class ShieldScript : public cw::Component {
  CW_COMPONENT(ShieldScript)

 public:
  static void Reflect(cw::TypeBuilder<ShieldScript>&) {}
};
