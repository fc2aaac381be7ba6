// The analytics events of a session: game started and game finished, from the game's events.
#include "engine/platform/Analytics.h"
#include "events/GameEvents.h"

namespace {
bool Subscribe() {
  cw::EventChannel<GameStarted>::SubscribeForRun([](const GameStarted& e) { cw::Analytics::GameStarted(e.levelText); });
  cw::EventChannel<LevelFinished>::SubscribeForRun(
      [](const LevelFinished& e) { cw::Analytics::GameFinished(e.completed, e.score, e.levelText); });
  return true;
}
}  // namespace

// Subscribed once for the run by the game's registration (game_modules/GameTypes.cpp): a static
// initialiser here would be dropped with this object from the game's static library.
void cwRegisterEvents_GameAnalytics() {
  static const bool subscribed = Subscribe();
  (void)subscribed;
}
