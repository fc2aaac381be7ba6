// The level fail screen: its button rebuilds the same level.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class UILevelFailCanvas : public cw::Component {
  CW_COMPONENT(UILevelFailCanvas)

 public:
  void RestartButton();
  static void Reflect(cw::TypeBuilder<UILevelFailCanvas>& t);
};
