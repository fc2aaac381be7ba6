// Checks of the screens as the content stores them, run by --check-content on every template whose
// root holds the screen switcher (UIManager), and by the switcher itself when it is created:
// - canvasGroups holds the five screens in the switcher's order (in-game, main menu, fail, complete,
//   unlock), each group on the object of its screen's component; the four screen fields are set;
// - the main menu's loading screen has the children found by name ("LoadingMessage" with a text
//   label, "LoadingText") and the start prompt is set;
// - the fields each screen shows its numbers and bars with are set (warnings: the screen shows less);
// and, for the start-up scene, that the game controller's floating-score template has its PlusOneScript.
// Errors leave a screen the player cannot get past (a menu showing the in-game screen, a start prompt
// never shown); warnings a screen that shows less than it should.
#pragma once

#include <string>

namespace cw {
class SceneObject;
}  // namespace cw

class ScreensContentCheck {
 public:
  // Checks the switcher on `root` and its screens; `file` names where they come from. Returns the
  // number of errors (warnings are reported, not counted).
  static int Check(const cw::SceneObject& root, const std::string& file);
  // The floating-score template the game controller of the scene asset `scenePath` names. Returns the
  // number of errors.
  static int CheckFloatingText(const std::string& scenePath = "Scenes/Main");
};
