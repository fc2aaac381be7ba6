#include "end/EndVase.h"

#include "engine/scene/SceneObject.h"

CW_REGISTER_COMPONENT(EndVase)

void EndVase::Reflect(cw::TypeBuilder<EndVase>& t) {
  t.Field("lightningIcon", &EndVase::lightningIcon)
      .Field("pickupParticles", &EndVase::pickupParticles)
      .Method("BreakVase", &EndVase::BreakVase);
}

void EndVase::BreakVase() {
  if (broken) return;
  broken = true;
  if (pickupParticles) pickupParticles->SetActive(true);
}
