/*
 * Plays a timed count from one 25 % step to the next and then has the level built.
 * ShowGradualProgress starts a sequence that sets the starting look, waits a second and starts a
 * tween on percentageValue; OnUpdate copies that value to the label and the icon while
 * updatePercentage is set. The flag has to outlast the tween, or the last value is not drawn.
 * Below 100 the sequence itself calls BuildCurrentLevel; at 100 that is left to the button.
 */
#include "ui/UIGradualUnlockCanvas.h"

#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "events/GameEvents.h"
#include "events/GameState.h"
#include "ui/NumberFormat.h"

CW_REGISTER_COMPONENT(UIGradualUnlockCanvas)

void UIGradualUnlockCanvas::Reflect(cw::TypeBuilder<UIGradualUnlockCanvas>& t) {
  t.Field("percentageLabel", &UIGradualUnlockCanvas::percentageLabel)
      .Field("seedTitleLabel", &UIGradualUnlockCanvas::seedTitleLabel)
      .Field("seedTitleObject", &UIGradualUnlockCanvas::seedTitleObject)
      .Field("fruitIconDark", &UIGradualUnlockCanvas::fruitIconDark)
      .Field("fruitIconFill", &UIGradualUnlockCanvas::fruitIconFill)
      .Field("unlockButton", &UIGradualUnlockCanvas::unlockButton)
      .Method("ShowGradualProgress", &UIGradualUnlockCanvas::ShowGradualProgress)
      .Method("UnlockButtonClicked", &UIGradualUnlockCanvas::UnlockButtonClicked);
}

// The steps repeat every four levels: level 2 starts at 0, level 3 at 25, level 5 at 75, and level
// 6 at 0 again.
int32_t UIGradualUnlockCanvas::StepStart(int32_t level) {
  // C++ remainder takes the dividend's sign, so level 1 starts at -25.
  return ((level - 2) % 4) * 25;
}

void UIGradualUnlockCanvas::OnUpdate() {
  if (updatePercentage) WritePercentage();
}

void UIGradualUnlockCanvas::WritePercentage() {
  if (percentageLabel) percentageLabel->SetText(NumberFormat::InvariantNoDecimals(percentageValue) + "%");
  if (fruitIconFill) fruitIconFill->SetFillAmount(percentageValue / 100.0f);
}

void UIGradualUnlockCanvas::ShowGradualProgress() { StartSequence(ShowGradualProgressRoutine()); }

cw::Sequence UIGradualUnlockCanvas::ShowGradualProgressRoutine() {
  const int32_t level = GameState::instance ? GameState::instance->currentLevel : 0;
  const int32_t from = StepStart(level);
  const int32_t to = from + 25;

  // The starting look is written directly, because OnUpdate draws nothing until the flag is set a
  // second later.
  if (fruitIconFill) fruitIconFill->SetFillAmount(static_cast<float>(from) / 100.0f);
  percentageValue = static_cast<float>(from);
  if (percentageLabel) percentageLabel->SetText(NumberFormat::InvariantNoDecimals(percentageValue) + "%");
  if (unlockButton) unlockButton->transform.SetLocalScale(cw::Vec3(0.0f));
  if (seedTitleObject) seedTitleObject->SetActive(false);

  co_await cw::Wait(1.0f);

  updatePercentage = true;
  cw::Tween::To<float>([this] { return percentageValue; }, [this](float v) { percentageValue = v; },
                       static_cast<float>(to), 1.0f)
      .SetEase(cw::Ease::Linear)
      .SetTarget(this);

  if (to == 100) {
    // The tween takes one second; the extra quarter lets OnUpdate draw the final 100 before the
    // flag is cleared.
    co_await cw::Wait(1.25f);
    if (seedTitleObject) seedTitleObject->SetActive(true);
    updatePercentage = false;
    if (unlockButton) cw::Tween::Scale(unlockButton.Get(), 1.0f, 0.5f).SetEase(cw::Ease::OutBounce);
    co_return;
  }
  // One second for the tween and about one more to read the result before the level is built.
  co_await cw::Wait(2.0f);
  updatePercentage = false;
  BuildCurrentLevel();
}

void UIGradualUnlockCanvas::UnlockButtonClicked() { BuildCurrentLevel(); }

void UIGradualUnlockCanvas::BuildCurrentLevel() {
  // A build already under way is not interrupted by a second press.
  cw::EventChannel<LevelRebuildRequested>::Publish({});
}
