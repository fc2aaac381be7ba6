// Marks the root of an obstacle template. It has no fields and no behaviour; templates carry it so a
// level designer can tell obstacle roots apart in the scene dump.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class ObstacleBuilder : public cw::Component {
  CW_COMPONENT(ObstacleBuilder)

 public:
  static void Reflect(cw::TypeBuilder<ObstacleBuilder>&) {}
};
