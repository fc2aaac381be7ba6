#include "obstacles/SwitchReward.h"

#include "engine/scene/SceneObject.h"
#include "events/GameEvents.h"
#include "game/GameManager.h"
#include "ui/PlusOneScript.h"

namespace SwitchReward {

void Pay(const cw::SceneObject& switchObject) {
  GameManager* gm = GameManager::instance;
  if (!gm) return;
  gm->AddScore(kPoints);
  cw::Vec3 at = switchObject.transform.Position();
  cw::EventChannel<BridgeLaid>::Publish({switchObject.name, kPoints, at});
  cw::SceneObject* text = gm->SpawnPlusOne(at);
  if (!text) return;
  if (auto* plusOne = text->GetComponent<PlusOneScript>()) {
    plusOne->amount = kPoints;
    plusOne->UpdateText(false);
  }
}

}  // namespace SwitchReward
