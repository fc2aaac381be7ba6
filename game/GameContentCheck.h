// Whole-content checks of the game controller as the start-up scene stores it, run by
// `clearway --check-content` after every asset has loaded: the level names must not be empty and each
// of them (and the tutorial's) must name a level definition under "Levels/"; an override level must not
// be negative; the camera rig's short-draw layers must be real layers. And, wherever the scene is loaded,
// that the game controller's floating-score template has its PlusOneScript (without it the game shows
// no floating scores rather than ones that never go away).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

class GameManager;

class GameContentCheck {
 public:
  // Checks the scene asset at `scenePath` (read as JSON; nothing is instantiated). Returns the number
  // of problems reported.
  static int CheckScene(const std::string& scenePath = "Scenes/Main");
  // The same checks on a scene's JSON; `file` names it in the messages.
  static int CheckSceneJson(const nlohmann::json& scene, const std::string& file);
  // The floating-score template of a loaded game controller: one without its PlusOneScript is reported
  // against `file` and emptied. The controller stays usable, so this returns true.
  static bool CheckFloatingScore(GameManager& game, const std::string& file);
};
