// The analytics events of a session: game started and game finished, from the game's events.
#include "engine/platform/Analytics.h"
#include "events/GameEvents.h"

namespace {
const bool kSubscribed = [] {
  cw::EventChannel<GameStarted>::SubscribeForRun([](const GameStarted& e) { cw::Analytics::GameStarted(e.levelText); });
  cw::EventChannel<LevelFinished>::SubscribeForRun(
      [](const LevelFinished& e) { cw::Analytics::GameFinished(e.completed, e.score, e.levelText); });
  return true;
}();
}  // namespace
