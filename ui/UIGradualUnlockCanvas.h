// The gradual unlock screen: a reward icon that fills by 25 % per level with its percentage beside it.
// Below 100 % the screen moves on by itself and builds the current level; at 100 % a title and an
// unlock button appear, and the button builds it.
#pragma once

#include "engine/scene/Sequence.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace cw {
class TextLabel;
class Image;
}  // namespace cw

class UIGradualUnlockCanvas : public cw::Component {
  CW_COMPONENT(UIGradualUnlockCanvas)

 public:
  cw::Ref<cw::TextLabel> percentageLabel;
  cw::Ref<cw::TextLabel> seedTitleLabel;
  cw::Ref<cw::SceneObject> seedTitleObject;
  cw::Ref<cw::Image> fruitIconDark;
  cw::Ref<cw::Image> fruitIconFill;
  cw::Ref<cw::SceneObject> unlockButton;

  void OnUpdate() override;
  void ShowGradualProgress();
  void UnlockButtonClicked();

  // The step a level shows: from ((level - 2) remainder 4) x 25 to 25 more.
  static int32_t StepStart(int32_t level);
  float PercentageValue() const { return percentageValue; }
  bool UpdatingPercentage() const { return updatePercentage; }

  static void Reflect(cw::TypeBuilder<UIGradualUnlockCanvas>& t);

 private:
  cw::Sequence ShowGradualProgressRoutine();
  void WritePercentage();
  void BuildCurrentLevel();

  bool updatePercentage = false;
  float percentageValue = 0.0f;
};
