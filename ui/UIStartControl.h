// The "slide to start" area of the main menu: a screen element that calls its bound operation (the
// main menu's StartButtonClicked) the moment a finger goes down on it, so the same drag goes on to
// steer the hand. Controls drawn above it (the vibration button) catch their own touches, since only
// the topmost element under the finger counts. Starting hides the prompt and with it this control; a
// start the game refuses (a level still being built) leaves it in place for the next touch.
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class UIStartControl : public cw::Component {
  CW_COMPONENT(UIStartControl)

 public:
  cw::Ref<cw::SceneObject> target;  // the object whose component has `method`
  std::string method;

  void OnStart() override;
  void OnUpdate() override;

  static void Reflect(cw::TypeBuilder<UIStartControl>& t);
};
