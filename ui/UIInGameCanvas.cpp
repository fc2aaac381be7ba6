/*
 * Drives the score, the two bars and timed messages by writing to the labels, images and objects
 * set in the fields; a field that is not set is skipped. The caller picks the label a message
 * appears on, but messages share one sequence handle, lastRoutine, so a new message or HideMessage
 * ends the routine of the one before. A message grows in, waits or counts down, shrinks and then
 * switches its label off. The continue button just publishes a retry request.
 */
#include "ui/UIInGameCanvas.h"

#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "events/GameEvents.h"
#include "ui/NumberFormat.h"

CW_REGISTER_COMPONENT(UIInGameCanvas)

namespace {

void Show(const cw::Ref<cw::SceneObject>& object, bool active) {
  if (object) object->SetActive(active);
}

// Ends every tween on the label and on its object without completing them.
void KillLabelTweens(cw::TextLabel* label) {
  // Tweens are killed by target, and the scale tweens of a message have the object as target, not
  // the label, so both are named.
  cw::Tween::Kill(label);
  cw::Tween::Kill(label->Owner());
}

}  // namespace

void UIInGameCanvas::Reflect(cw::TypeBuilder<UIInGameCanvas>& t) {
  t.Field("scoreLabel", &UIInGameCanvas::scoreLabel)
      .Field("messagesLabel", &UIInGameCanvas::messagesLabel)
      .Field("collectMoneyButton", &UIInGameCanvas::collectMoneyButton)
      .Field("collectMoneyButtonAmount", &UIInGameCanvas::collectMoneyButtonAmount)
      .Field("panel", &UIInGameCanvas::panel)
      .Field("layer", &UIInGameCanvas::layer)
      .Field("levelCompleteText", &UIInGameCanvas::levelCompleteText)
      .Field("progressBarObject", &UIInGameCanvas::progressBarObject)
      .Field("progressBarFill", &UIInGameCanvas::progressBarFill)
      .Field("progressbarLevelText", &UIInGameCanvas::progressbarLevelText)
      .Field("sideBarObject", &UIInGameCanvas::sideBarObject)
      .Field("sideBarFill", &UIInGameCanvas::sideBarFill)
      .Field("continueButtonObject", &UIInGameCanvas::continueButtonObject)
      .Field("scorePanel", &UIInGameCanvas::scorePanel)
      .Method("ResetCanvas", &UIInGameCanvas::ResetCanvas)
      .Method("ActivateSideBar", &UIInGameCanvas::ActivateSideBar)
      .Method("ContinueButton", &UIInGameCanvas::ContinueButton);
}

void UIInGameCanvas::ResetCanvas() {
  // The side bar is not touched here; ActivateSideBar empties it when it is next shown.
  Show(layer, false);
  Show(continueButtonObject, false);
  if (messagesLabel) messagesLabel->SetEnabled(false);
  Show(progressBarObject, false);
  UpdateScore(0);
  ShowScore(true);
}

void UIInGameCanvas::ShowScore(bool shown) {
  if (scoreLabel) {
    scoreLabel->SetEnabled(shown);
    // The label's object may have been switched off (by content or a caller); showing brings it back.
    if (shown) scoreLabel->Owner()->SetActive(true);
  }
  Show(scorePanel, shown);
}

void UIInGameCanvas::UpdateScore(int32_t score) {
  if (scoreLabel) scoreLabel->SetText(NumberFormat::Integer(score));
}

void UIInGameCanvas::ActivateProgressBar(int32_t level) {
  // Emptied before the bar is shown, so the fill of the previous level does not appear.
  if (progressBarFill) progressBarFill->SetFillAmount(0.0f);
  if (progressbarLevelText) progressbarLevelText->SetText(NumberFormat::Integer(level));
  Show(progressBarObject, true);
}

void UIInGameCanvas::UpdateProgressBar(float fill) {
  if (progressBarFill) progressBarFill->SetFillAmount(fill);
}

void UIInGameCanvas::ActivateSideBar() {
  if (sideBarFill) sideBarFill->SetFillAmount(0.0f);
  Show(sideBarObject, true);
}

void UIInGameCanvas::IncrementSideBar(float amount) {
  // The image itself holds the running total: after ActivateSideBar, two calls with 0.25 ask for
  // 0.25 and then 0.5.
  if (sideBarFill) sideBarFill->SetFillAmount(sideBarFill->FillAmount() + amount);
}

void UIInGameCanvas::UpdateSideBar(float fill) {
  if (sideBarFill) sideBarFill->SetFillAmount(fill);
}

void UIInGameCanvas::DisplayMessage(cw::TextLabel* label, const std::string& text, cw::Color32 color, float time,
                                    bool flash, bool countdown) {
  // Without this the earlier routine would wake from its wait and shrink or disable a label the
  // new message is using.
  StopSequence(lastRoutine);
  lastRoutine = StartSequence(DisplayMessageRoutine(cw::Ref<cw::TextLabel>(label), text, color, time, flash, countdown));
}

cw::Sequence UIInGameCanvas::DisplayMessageRoutine(cw::Ref<cw::TextLabel> label, std::string text, cw::Color32 color,
                                                   float time, bool flash, bool countdown) {
  if (!label) co_return;
  cw::SceneObject* object = label->Owner();
  // A pulse left from an earlier message loops without end and would keep overwriting the scale
  // set below.
  KillLabelTweens(label.Get());
  object->transform.SetLocalScale(cw::Vec3(0.0f));
  label->SetEnabled(true);
  label->SetText(text);
  label->SetColor(cw::ToColor(color));

  cw::Tween& grow = cw::Tween::Scale(object, 1.0f, 0.5f);
  if (flash) {
    cw::Ref<cw::SceneObject> pulsing(object);
    // The pulse starts when the growth ends, swinging between full size and 0.85 until it is
    // killed. The Ref is checked because the object may be gone by then.
    grow.SetEase(cw::Ease::OutQuad).OnComplete([pulsing] {
      if (pulsing) cw::Tween::Scale(pulsing.Get(), 0.85f, 0.25f).SetEase(cw::Ease::Linear).SetLoops(-1, cw::LoopType::Yoyo);
    });
  } else {
    grow.SetEase(cw::Ease::OutBounce);
  }

  if (countdown) {
    // Each pass lasts one second, so a fractional time is rounded up: 3 shows 3, 2, 1, while 2.5
    // shows 2.5, 1.5, 0.5 and also takes three seconds. Zero or less goes straight to the
    // shrinking.
    for (float left = time; left > 0.0f; left -= 1.0f) {
      if (!label) co_return;
      label->SetText(text + "\n" + NumberFormat::DeviceShortest(left) + "s");
      co_await cw::Wait(1.0f);
    }
  } else {
    co_await cw::Wait(time);
  }

  if (!label) co_return;
  object = label->Owner();
  // Ends the endless pulse, which would otherwise fight the shrinking tween over the same scale.
  cw::Tween::Kill(object);
  cw::Tween::Scale(object, 0.0f, 0.25f).SetEase(cw::Ease::InExpo);
  // Matches the shrinking time, so the label is not switched off while still visible.
  co_await cw::Wait(0.25f);
  if (label) label->SetEnabled(false);
}

void UIInGameCanvas::HideMessage(cw::TextLabel* label) {
  // Stopped before the null check, so a call without a label still ends the running message
  // routine.
  StopSequence(lastRoutine);
  if (!label) return;
  KillLabelTweens(label);
  label->Owner()->transform.SetLocalScale(cw::Vec3(0.0f));
  label->SetEnabled(false);
}

void UIInGameCanvas::ContinueButton() {
  cw::EventChannel<LevelRetryRequested>::Publish({});
}
