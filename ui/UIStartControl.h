// The "slide to start" area of the main menu: a screen element that starts the level the moment a
// finger goes down on it, so the same drag goes on to steer the hand. Controls drawn above it (the
// vibration button) catch their own touches, since only the topmost element under the finger counts.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class UIMainMenuCanvas;

class UIStartControl : public cw::Component {
  CW_COMPONENT(UIStartControl)

 public:
  cw::Ref<UIMainMenuCanvas> menu;

  void OnEnable() override;
  void OnUpdate() override;

  static void Reflect(cw::TypeBuilder<UIStartControl>& t);

 private:
  bool fired = false;  // one start per showing of the prompt
};
