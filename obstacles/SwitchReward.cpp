/*
 * Announces a switch's payout as two events at its current world position, first the score
 * payment, then the laid bridge.
 */
#include "obstacles/SwitchReward.h"

#include "engine/scene/SceneObject.h"
#include "events/GameEvents.h"

namespace SwitchReward {

void Pay(const cw::SceneObject& switchObject) {
  const cw::Vec3 at = switchObject.transform.Position();
  cw::EventChannel<ScorePayment>::Publish({kPoints, at});
  cw::EventChannel<BridgeLaid>::Publish({switchObject.name, kPoints, at, switchObject.tag});
}

}  // namespace SwitchReward
