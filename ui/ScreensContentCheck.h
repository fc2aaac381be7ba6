// Checks of the screens, run wherever a template whose root holds the screen switcher (UIManager) is
// loaded — by the game when it loads its start-up scene, and by --check-content:
// - canvasGroups holds the five screens in the switcher's order (in-game, main menu, fail, complete,
//   unlock), each group on the object of its screen's component; the four screen fields are set;
// - the main menu's loading screen has the children found by name ("LoadingMessage" with a text
//   label, "LoadingText") and the start prompt is set;
// - the fields each screen shows its numbers and bars with are set (warnings: the screen shows less).
// Errors leave a screen the player cannot get past (a menu showing the in-game screen, a start prompt
// never shown): the screens template then counts as missing and the game goes on without it. Warnings
// leave a screen that shows less than it should.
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
};
