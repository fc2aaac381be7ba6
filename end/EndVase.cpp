/*
 * Handles a struck vase and spreads the costly fracturing over frames. The first touch of the
 * tagged body sends the event, pays the point and fills the bar, then BreakVase marks the vase
 * broken. Shatter runs in that same call if the frame's turn is free, otherwise from a sequence
 * that asks again each frame. The vases share that turn through the static state in TakeBurstTurn.
 */
#include "end/EndVase.h"

#include "engine/fracture/FractureService.h"
#include "engine/core/Time.h"
#include "engine/platform/Haptics.h"
#include "engine/runtime/World.h"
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

namespace {

// One vase bursts per frame of a world; the rest wait their turn.
bool TakeBurstTurn() {
  static const cw::World* world = nullptr;
  static int64_t frame = -1;
  const cw::World* now = cw::World::Current();
  // World and frame must both match for the turn to be gone, so a new world whose frame number
  // equals the stored one still gets its burst.
  if (world == now && frame == cw::Time::frameCount()) return false;
  world = now;
  frame = cw::Time::frameCount();
  return true;
}

}  // namespace

void EndVase::BreakVase() {
  if (broken) return;
  // Set before the turn is asked for, so a second call while this vase waits can't start another
  // sequence.
  broken = true;
  if (TakeBurstTurn()) {
    Shatter();
  } else {
    StartSequence(ShatterInTurn());
  }
}

cw::Sequence EndVase::ShatterInTurn() {
  // Waits before asking, as BreakVase was just refused this frame: three vases broken in frame 10
  // burst in frames 10, 11 and 12.
  do {
    co_await cw::NextFrame();
  } while (!TakeBurstTurn());
  Shatter();
}

void EndVase::Shatter() {
  shattered = true;
  // A plain break with the vase's own fracture settings: its body goes, its pieces tumble.
  cw::FractureService::Break(*Owner());
  if (pickupParticles) pickupParticles->SetActive(true);
}
