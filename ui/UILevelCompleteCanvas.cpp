/*
 * Counts the score up to the score times a multiplier and reports the progress as events.
 * IncrementScoreWithMultiplier fixes targetScore at once and starts the routine, which shows the
 * multiplier, publishes a CountUpTick per value and ends with CountUpFinished. NextButton stops
 * the routine wherever it is, so a count cut short publishes no CountUpFinished; then it requests
 * the next level.
 */
#include "ui/UILevelCompleteCanvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/TextLabel.h"
#include "events/GameEvents.h"
#include "events/GameState.h"
#include "ui/NumberFormat.h"

CW_REGISTER_COMPONENT(UILevelCompleteCanvas)

namespace {

constexpr int64_t kMaxCountedValues = 150;

int32_t CurrentScore() { return GameState::instance ? GameState::instance->currentScore : 0; }

// score x multiplier in 32-bit float, to the nearest integer with halfway cases going to even. A product
// outside the integer range (or not a number) is held at the range's edge instead of overflowing.
int32_t MultipliedScore(float multiplier, int32_t score) {
  const float product = multiplier * static_cast<float>(score);
  if (std::isnan(product)) return score;
  constexpr float kMax = 2147483520.0f;  // the largest float below 2^31
  if (product >= kMax) return std::numeric_limits<int32_t>::max();
  if (product <= -kMax) return std::numeric_limits<int32_t>::min();
  // For a score of 5, a multiplier of 1.5 gives 7.5 and so 8, while 2.5 gives 12.5 and so 12.
  return cw::RoundHalfEven(product);
}

}  // namespace

void UILevelCompleteCanvas::Reflect(cw::TypeBuilder<UILevelCompleteCanvas>& t) {
  t.Field("levelNumberLabel", &UILevelCompleteCanvas::levelNumberLabel)
      .Field("scoreAmountLabel", &UILevelCompleteCanvas::scoreAmountLabel)
      .Field("multiplierAmountLabel", &UILevelCompleteCanvas::multiplierAmountLabel)
      .Method("NextButton", &UILevelCompleteCanvas::NextButton);
}

void UILevelCompleteCanvas::IncrementScoreWithMultiplier(float multiplier) {
  // One count-up at a time: a second call starts over instead of two counts writing the same label.
  StopAllSequences();
  if (multiplierAmountLabel) {
    multiplierAmountLabel->Owner()->transform.SetLocalScale(cw::Vec3(0.0f));
    multiplierAmountLabel->SetText("x" + NumberFormat::DeviceFixed1(multiplier));
  }
  targetScore = MultipliedScore(multiplier, CurrentScore());
  StartSequence(IncrementRoutine());
}

cw::Sequence UILevelCompleteCanvas::IncrementRoutine() {
  if (multiplierAmountLabel) {
    cw::Tween::Scale(multiplierAmountLabel->Owner(), 1.0f, 0.3f).SetEase(cw::Ease::OutBounce);
  }
  co_await cw::Wait(0.5f);

  int64_t current = CurrentScore();
  const int64_t target = targetScore;
  // Skips the early values of a long count: from 100 to 1000 it jumps to 850 and shows 851 to
  // 1000. The 64-bit type keeps the subtraction from overflowing at the ends of the 32-bit range.
  if (target - current > kMaxCountedValues) current = target - kMaxCountedValues;
  int64_t first = -1, last = -1;
  bool shown = false;
  // A target equal to or below the score skips the loop: no tick is sent, the label keeps its
  // text, and CountUpFinished goes out with first and last left at their defaults.
  while (current < target) {
    ++current;
    if (!shown) first = current;
    shown = true;
    last = current;
    if (scoreAmountLabel) scoreAmountLabel->SetText(NumberFormat::Integer(current));
    cw::EventChannel<CountUpTick>::Publish({current});
    co_await cw::Wait(0.01f);
  }
  if (multiplierAmountLabel) {
    cw::Tween::Scale(multiplierAmountLabel->Owner(), 0.0f, 0.3f).SetEase(cw::Ease::InBounce);
  }
  CountUpFinished finished;
  finished.target = target;
  if (shown) {
    finished.first = first;
    finished.last = last;
  }
  cw::EventChannel<CountUpFinished>::Publish(finished);
}

void UILevelCompleteCanvas::NextButton() {
  StopAllSequences();
  if (multiplierAmountLabel) {
    cw::SceneObject* object = multiplierAmountLabel->Owner();
    // A growing tween still running would scale the multiplier up again after it is set to zero.
    cw::Tween::Kill(object);
    object->transform.SetLocalScale(cw::Vec3(0.0f));
  }
  cw::EventChannel<NextLevelRequested>::Publish({});
}
