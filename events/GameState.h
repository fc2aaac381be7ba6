// Where the game stands, as every game folder may read it: whether a level is being played, its
// number, the score, the runner and end platform of the level built last, and the few settings of the
// game controller the level's parts use. The game controller (game/GameManager) is the one GameState
// and the only one that changes it; it reflects these fields under these names. Other folders read it
// through GameState::instance, without including the controller, and ask the controller for anything
// by publishing an event (GameEvents.h).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/Ref.h"
#include "engine/scene/SingletonComponent.h"

namespace cw {
class PhysicsMaterial;
}  // namespace cw
class PlayerScript;
class EndPlatform;

class GameState : public cw::SingletonComponent<GameState> {
 public:
  static constexpr cw::InstanceDoor<GameState> instance{};

  // Settings (content fields of the game controller).
  bool overrideLevelColor = false;
  float moveSpeed = 10.0f;
  std::shared_ptr<cw::PhysicsMaterial> groundMaterial;  // the surface of every generated track

  // Run-time state.
  bool gameStarted = false;
  int32_t currentLevel = 0;
  int32_t currentScore = 0;
  bool vibrateOff = false;
  cw::Ref<PlayerScript> playerScript;
  cw::Ref<EndPlatform> endPlatform;
};
