/*
 * Publishes the one-point payment, then the knocked-piece notice, both carrying the same position,
 * read once beforehand.
 */
#include "obstacles/HandStrike.h"

#include "engine/scene/SceneObject.h"
#include "events/GameEvents.h"

void HandStrike::PayPoint(const cw::SceneObject& object, float maxFontSize) {
  const cw::Vec3 at = object.transform.Position();
  cw::EventChannel<ScorePayment>::Publish({1, at, maxFontSize});
  cw::EventChannel<PieceKnocked>::Publish({object.name, object.tag, 1, at});
}
