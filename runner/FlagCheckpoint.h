// The checkpoint flag, on the same object as the checkpoint's trigger volume (tag "Checkpoint"). The
// first time the hand touches it the flag swings down a quarter turn and two confetti bursts go off;
// the hand then boosts the runner, and his own sensor reaching the trigger ends the boost.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class FlagCheckpoint : public cw::Component {
  CW_COMPONENT(FlagCheckpoint)

 public:
  cw::Ref<cw::SceneObject> flag;
  cw::Ref<cw::SceneObject> confetti1;
  cw::Ref<cw::SceneObject> confetti2;
  bool activated = false;

  void ActivateCheckpoint();

  static void Reflect(cw::TypeBuilder<FlagCheckpoint>& t);
};
