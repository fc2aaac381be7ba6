#include "end/EndVase.h"

#include "engine/fracture/FractureService.h"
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
  // A plain break with the vase's own fracture settings: its body goes, its pieces tumble.
  cw::FractureService::Break(*Owner());
  if (pickupParticles) pickupParticles->SetActive(true);
}
