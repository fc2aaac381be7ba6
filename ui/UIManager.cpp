/*
 * Switches between screens by fading the alpha of their groups, where a CanvasName value is also
 * the index into canvasGroups. Most screens go through a sequence that fades the others out, waits
 * fadeTime and then fades the wanted one in, about twice fadeTime in all. The main menu skips the
 * sequence and is fully shown at once while the others fade. A new switch stops the pending
 * sequence first, so the latest request decides which screen comes in.
 */
#include "ui/UIManager.h"

#include <functional>

#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ScreenGroup.h"
#include "events/GameEvents.h"
#include "ui/UIInGameCanvas.h"
#include "ui/UILevelCompleteCanvas.h"
#include "ui/UILevelFailCanvas.h"
#include "ui/UIMainMenuCanvas.h"

CW_REGISTER_COMPONENT(UIManager)


namespace {

constexpr int kMainMenu = static_cast<int>(UIManager::CanvasName::MainMenuCanvas);

const char* CanvasNameText(UIManager::CanvasName name) {
  const auto& names = cw::EnumNames<UIManager::CanvasName>::names;
  const auto i = static_cast<size_t>(name);
  // A value outside the enum gets a fixed name instead of reading past the table.
  return i < names.size() ? names[i] : "Unknown";
}

cw::Tween& FadeAlpha(cw::ScreenGroup* group, float to, float duration) {
  // The callbacks run on later frames, so they hold a Ref and check it in case the group has been
  // destroyed meanwhile. The fade starts from the current alpha, not from a fixed end.
  cw::Ref<cw::ScreenGroup> ref(group);
  return cw::Tween::To<float>([ref] { return ref ? ref->alpha : 0.0f; },
                              [ref](float v) {
                                if (ref) ref->alpha = v;
                              },
                              to, duration)
      .SetEase(cw::Ease::Linear)
      .SetTarget(group);
}

// The group stops reacting at once only when the fade ends, so a screen stays usable while it fades.
void FadeOut(cw::ScreenGroup* group, float duration) {
  cw::Ref<cw::ScreenGroup> ref(group);
  FadeAlpha(group, 0.0f, duration).OnComplete([ref] {
    if (!ref) return;
    ref->interactable = false;
    ref->blocksTouches = false;
    ref->Owner()->SetActive(false);
  });
}

void FadeIn(cw::ScreenGroup* group, float duration) {
  cw::Ref<cw::ScreenGroup> ref(group);
  // FadeOut leaves the object inactive, so it has to be active again before the fade can be seen.
  // Touches are enabled when the fade completes, not here.
  group->Owner()->SetActive(true);
  FadeAlpha(group, 1.0f, duration).OnComplete([ref] {
    if (!ref) return;
    ref->interactable = true;
    ref->blocksTouches = true;
  });
}

}  // namespace

void UIManager::Reflect(cw::TypeBuilder<UIManager>& t) {
  t.Field("fadeTime", &UIManager::fadeTime)
      .Field("canvasGroups", &UIManager::canvasGroups)
      .Field("uIInGameCanvas", &UIManager::uIInGameCanvas)
      .Field("uIMainMenuCanvas", &UIManager::uIMainMenuCanvas)
      .Field("uILevelFailCanvas", &UIManager::uILevelFailCanvas)
      .Field("uILevelCompleteCanvas", &UIManager::uILevelCompleteCanvas);
}

void UIManager::OnCreate() {
  // The first screen switcher stays; a second one removes its whole object.
  RegisterInstance();
}

void UIManager::SwitchToCanvas(CanvasName canvasName) {
  cw::EventChannel<ScreenShown>::Publish({CanvasNameText(canvasName)});
  // A sequence still in its wait would otherwise go on to fade in the screen asked for earlier.
  StopAllSequences();
  if (canvasName != CanvasName::MainMenuCanvas) {
    StartSequence(SwitchToCanvasRoutine(canvasName));
    return;
  }
  for (size_t i = 0; i < canvasGroups.size(); ++i) {
    cw::ScreenGroup* group = canvasGroups[i].Get();
    if (!group) continue;
    if (static_cast<int>(i) == kMainMenu) {
      // A fade still running on the menu (its caller normally stops every tween first) would
      // otherwise undo the show; end it without completing.
      cw::Tween::Kill(group);
      group->Owner()->SetActive(true);
      group->alpha = 1.0f;
      group->interactable = true;
      group->blocksTouches = true;
    } else if (group->alpha > 0.0f) {
      FadeOut(group, fadeTime);
    }
  }
}

cw::Sequence UIManager::SwitchToCanvasRoutine(CanvasName canvasName) {
  const auto wanted = static_cast<size_t>(canvasName);
  for (size_t i = 0; i < canvasGroups.size(); ++i) {
    cw::ScreenGroup* group = canvasGroups[i].Get();
    // Groups already at zero alpha are skipped, so no fade is started on a hidden screen.
    if (group && i != wanted && group->alpha > 0.0f) FadeOut(group, fadeTime);
  }
  // Lets the old screens finish fading first, so that two screens do not overlap.
  co_await cw::Wait(fadeTime);
  // An index beyond the list fades the other screens out and brings none in.
  if (wanted >= canvasGroups.size()) co_return;
  cw::ScreenGroup* group = canvasGroups[wanted].Get();
  // A screen already at full alpha is left as it is, so switching to the current screen does not
  // fade it again.
  if (group && group->alpha < 1.0f) FadeIn(group, fadeTime);
}
