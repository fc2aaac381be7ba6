// The level complete screen: level number, score, the multiplier and the count-up of the score times
// the multiplier.
#pragma once

#include "engine/scene/Sequence.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace cw {
class TextLabel;
}

class UILevelCompleteCanvas : public cw::Component {
  CW_COMPONENT(UILevelCompleteCanvas)

 public:
  cw::Ref<cw::TextLabel> levelNumberLabel;
  cw::Ref<cw::TextLabel> scoreAmountLabel;
  cw::Ref<cw::TextLabel> multiplierAmountLabel;

  void IncrementScoreWithMultiplier(float multiplier);
  void NextButton();
  int32_t TargetScore() const { return targetScore; }

  static void Reflect(cw::TypeBuilder<UILevelCompleteCanvas>& t);

 private:
  cw::Sequence IncrementRoutine();
  int32_t targetScore = 0;
};
