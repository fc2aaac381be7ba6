// Whole-content checks of the game controller as the start-up scene stores it, run by
// `clearway --check-content` after every asset has loaded: the level names must not be empty and each
// of them (and the tutorial's) must name a level definition under "Levels/"; an override level must not
// be negative; the camera rig's short-draw layers must be real layers.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

class GameContentCheck {
 public:
  // Checks the scene asset at `scenePath` (read as JSON; nothing is instantiated). Returns the number
  // of problems reported.
  static int CheckScene(const std::string& scenePath = "Scenes/Main");
  // The same checks on a scene's JSON; `file` names it in the messages.
  static int CheckSceneJson(const nlohmann::json& scene, const std::string& file);
};
