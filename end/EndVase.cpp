#include "end/EndVase.h"

#include "engine/fracture/FractureService.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/SceneObject.h"
#include "events/GameEvents.h"
#include "ui/UIInGameCanvas.h"
#include "ui/UIManager.h"

CW_REGISTER_COMPONENT(EndVase)

void EndVase::Reflect(cw::TypeBuilder<EndVase>& t) {
  t.Field("lightningIcon", &EndVase::lightningIcon)
      .Field("pickupParticles", &EndVase::pickupParticles)
      .Method("BreakVase", &EndVase::BreakVase);
}

bool EndVase::OnStruckByHand(const HandStrike& strike) {
  cw::SceneObject& body = strike.struck;
  if (body.tag != "Vase" || !strike.firstTouch) return false;
  cw::EventChannel<VaseSmashed>::Publish({body.name, body.transform.Position()});
  HandStrike::PayPoint(body, 9.0f);
  if (UIManager::instance && UIManager::instance->uIInGameCanvas) {
    UIManager::instance->uIInGameCanvas->IncrementSideBar(kSideBarShare);
  }
  BreakVase();
  cw::Haptics::Play(cw::HapticPreset::LightImpact);
  return true;
}

void EndVase::BreakVase() {
  if (broken) return;
  broken = true;
  // A plain break with the vase's own fracture settings: its body goes, its pieces tumble.
  cw::FractureService::Break(*Owner());
  if (pickupParticles) pickupParticles->SetActive(true);
}
