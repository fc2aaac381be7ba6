/*
 * Checks at load time that a UIManager's screens are wired the way the code uses them. Check first
 * matches canvasGroups against a fixed list of places, then looks at the manager's named
 * references, and finally goes into the screens that are set. Problems that break the game are
 * reported and counted, while those that only make a screen show less are left out of the count.
 * The load check passes only when the count is zero.
 */
#include "ui/ScreensContentCheck.h"

#include <functional>

#include "engine/core/ContentErrors.h"
#include "engine/scene/RequiredFields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/ScreenGroup.h"
#include "engine/ui/TextLabel.h"
#include "ui/UIGradualUnlockCanvas.h"
#include "ui/UIInGameCanvas.h"
#include "ui/UILevelCompleteCanvas.h"
#include "ui/UILevelFailCanvas.h"
#include "ui/UIMainMenuCanvas.h"
#include "ui/UIManager.h"

CW_LOAD_CHECK(ScreensHaveWhatTheSwitcherNeeds, UIManager, [](cw::SceneObject& root, const std::string& file) {
  return ScreensContentCheck::Check(root, file) == 0;
})

namespace {

std::string PathOf(const cw::SceneObject* object) {
  std::string path;
  // Walks up to the root and puts each parent's name in front, so a button inside a menu reads
  // "Root/Menu/Button".
  for (const cw::SceneObject* o = object; o; o = o->Parent()) path = o->name + (path.empty() ? "" : "/" + path);
  return path;
}

// The screen component each place in canvasGroups must hold, in the switcher's order.
struct Place {
  const char* screen;
  std::function<bool(const cw::SceneObject&)> holds;
};
template <class T>
Place PlaceOf(const char* screen) {
  // The component type is fixed in the lambda here, so places for different screens can share one
  // array.
  return {screen, [](const cw::SceneObject& o) { return o.GetComponent<T>() != nullptr; }};
}

}  // namespace

int ScreensContentCheck::Check(const cw::SceneObject& root, const std::string& file) {
  const UIManager* manager = root.GetComponent<UIManager>();
  // An object without a UIManager has nothing to check and counts as correct.
  if (!manager) return 0;
  int errors = 0;
  const std::string where = PathOf(&root) + ": UIManager";
  // The position in this array is the index expected in canvasGroups, so both must change
  // together.
  const Place places[] = {PlaceOf<UIInGameCanvas>("UIInGameCanvas"), PlaceOf<UIMainMenuCanvas>("UIMainMenuCanvas"),
                          PlaceOf<UILevelFailCanvas>("UILevelFailCanvas"),
                          PlaceOf<UILevelCompleteCanvas>("UILevelCompleteCanvas"),
                          PlaceOf<UIGradualUnlockCanvas>("UIGradualUnlockCanvas")};
  constexpr size_t kPlaces = sizeof places / sizeof places[0];
  // A wrong count does not end the check: with 4 screens this adds one error, and places 0 to 3
  // are still examined below.
  if (manager->canvasGroups.size() != kPlaces) {
    cw::ContentErrors::Report(file, where + ".canvasGroups",
                              "holds " + std::to_string(manager->canvasGroups.size()) + " screens; the switcher needs " +
                                  std::to_string(kPlaces) + " in this order: in-game, main menu, fail, complete, unlock");
    ++errors;
  }
  // Bounded by both lengths, since the list may be shorter or longer than the places.
  for (size_t i = 0; i < manager->canvasGroups.size() && i < kPlaces; ++i) {
    const std::string field = where + ".canvasGroups[" + std::to_string(i) + "]";
    const cw::ScreenGroup* group = manager->canvasGroups[i].Get();
    if (!group) {
      cw::ContentErrors::Report(file, field, std::string("is not set: place ") + std::to_string(i) + " is the " +
                                                 places[i].screen + "'s screen group");
      ++errors;
    } else if (!places[i].holds(*group->Owner())) {
      cw::ContentErrors::Report(file, field, "is \"" + group->Owner()->name + "\", which holds no " + places[i].screen +
                                                 ": the switcher shows screens by their place in the list");
      ++errors;
    }
  }
  // The gradual unlock screen is not among these names; here it is checked only through its place
  // in canvasGroups.
  errors += cw::RequireFields(*manager, {"uIInGameCanvas", "uIMainMenuCanvas", "uILevelFailCanvas", "uILevelCompleteCanvas"},
                              file, where, "the game reaches its screens through it");

  // A missing menu is skipped here, as its reference is already required above. The same goes for
  // the in-game and complete screens below.
  if (const UIMainMenuCanvas* menu = manager->uIMainMenuCanvas.Get()) {
    const std::string at = PathOf(menu->Owner()) + ": UIMainMenuCanvas";
    errors += cw::RequireFields(*menu, {"loadingScreen", "slideToStart"}, file, at,
                                "the menu shows the loading screen and then the start prompt with it");
    // The result is dropped on purpose: these fields only reduce what the menu shows, so they must
    // not add to the errors that fail the load.
    cw::RequireFields(*menu, {"vibrateButton", "levelsProgresBar", "level1Square", "level1Text", "coinsAmountLabel"}, file,
                      at, "the menu shows less", true);
    if (const cw::SceneObject* loading = menu->loadingScreen.Get()) {
      const cw::SceneObject* message = loading->FindPath(UIMainMenuCanvas::kLoadingMessagePath);
      // Both the child and a text label on or below it are needed, as the label is what carries
      // the message.
      if (!message || !message->GetComponentInChildren<cw::TextLabel>(true)) {
        cw::ContentErrors::Report(file, at + ".loadingScreen",
                                  "\"" + loading->name + "\" has no child \"" + UIMainMenuCanvas::kLoadingMessagePath +
                                      "\" with a text label: a level that cannot be built could not say why");
        ++errors;
      }
      // Only a warning, without raising the count, because the menu still works when the caption
      // is absent.
      if (!loading->FindPath(UIMainMenuCanvas::kLoadingCaptionPath)) {
        cw::ContentErrors::Warn(file, at + ".loadingScreen",
                                "\"" + loading->name + "\" has no child \"" + UIMainMenuCanvas::kLoadingCaptionPath +
                                    "\": the loading caption is not shown");
      }
    }
  }
  if (const UIInGameCanvas* inGame = manager->uIInGameCanvas.Get()) {
    cw::RequireFields(*inGame, {"scoreLabel", "scorePanel", "progressBarObject", "progressBarFill", "sideBarObject", "sideBarFill"},
                      file, PathOf(inGame->Owner()) + ": UIInGameCanvas", "the in-game screen shows less", true);
  }
  if (const UILevelCompleteCanvas* complete = manager->uILevelCompleteCanvas.Get()) {
    cw::RequireFields(*complete, {"levelNumberLabel", "scoreAmountLabel", "multiplierAmountLabel"}, file,
                      PathOf(complete->Owner()) + ": UILevelCompleteCanvas", "the complete screen shows less", true);
  }
  return errors;
}
