// The sounds of the game's events: the sound service hears them for the whole run, as the trace does,
// so no subsystem plays a sound itself. Which event plays which effect is listed here once; how each
// sounds (file, volume, copies at once) is content/Sounds/Sounds.json.
#include <algorithm>
#include <cmath>

#include "engine/platform/Audio.h"
#include "events/GameEvents.h"
#include "events/GameSounds.h"

namespace {

template <class E>
void PlayOn(const char* effect) {
  cw::EventChannel<E>::SubscribeForRun([effect](const E&) { cw::Audio::Play(effect); });
}

const bool kSubscribed = [] {
  PlayOn<PieceKnocked>("piece_knocked");
  PlayOn<VaseSmashed>("vase_smashed");
  PlayOn<PlankLocked>("plank_locked");
  PlayOn<BridgeLaid>("bridge_laid");
  PlayOn<ButtonPressed>("button_press");
  PlayOn<RunnerDied>("runner_died");
  PlayOn<CountUpTick>("countup_tick");
  cw::EventChannel<WallBroken>::SubscribeForRun(
      [](const WallBroken& e) { cw::Audio::Play("wall_broken", GameSounds::WallPitch(e.multiplier)); });
  // The hand touching a checkpoint is the player's doing; the runner passing it later says nothing new.
  cw::EventChannel<CheckpointReached>::SubscribeForRun([](const CheckpointReached& e) {
    if (e.phase == "start") cw::Audio::Play("checkpoint");
  });
  return true;
}();

}  // namespace

float GameSounds::WallPitch(float multiplier) {
  // One octave from the first wall (x1) to the last (x10), so each wall sounds a little higher.
  return std::exp2((std::clamp(multiplier, 1.0f, 10.0f) - 1.0f) / 9.0f);
}
