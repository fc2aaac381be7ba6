// A vase on the end platform. The hand smashes it (once: the hand remembers what it has struck): the
// vase breaks into physics pieces and its pickup sparkle goes off. The template keeps the body (mesh,
// collider tagged "Vase", fracture settings, the lightning icon) on a child, so the sparkle on the root
// stays on when the body is gone.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class EndVase : public cw::Component {
  CW_COMPONENT(EndVase)

 public:
  cw::Ref<cw::SceneObject> lightningIcon;
  cw::Ref<cw::SceneObject> pickupParticles;

  void BreakVase();
  bool IsBroken() const { return broken; }

  static void Reflect(cw::TypeBuilder<EndVase>& t);

 private:
  bool broken = false;
};
