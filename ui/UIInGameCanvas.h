// The in-game screen: score, progress bar with the level number, the end platform's side bar and
// timed messages.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace cw {
class TextLabel;
class Image;
}  // namespace cw

class UIInGameCanvas : public cw::Component {
  CW_COMPONENT(UIInGameCanvas)

 public:
  cw::Ref<cw::TextLabel> scoreLabel;
  cw::Ref<cw::TextLabel> messagesLabel;
  cw::Ref<cw::SceneObject> collectMoneyButton;
  cw::Ref<cw::TextLabel> collectMoneyButtonAmount;
  cw::Ref<cw::SceneObject> panel;
  cw::Ref<cw::SceneObject> layer;
  cw::Ref<cw::SceneObject> levelCompleteText;
  cw::Ref<cw::SceneObject> progressBarObject;
  cw::Ref<cw::Image> progressBarFill;
  cw::Ref<cw::TextLabel> progressbarLevelText;
  cw::Ref<cw::SceneObject> sideBarObject;
  cw::Ref<cw::Image> sideBarFill;
  cw::Ref<cw::SceneObject> continueButtonObject;
  // The backing the score label sits on; shown and hidden with the label so no empty frame is left.
  cw::Ref<cw::SceneObject> scorePanel;

  void ResetCanvas();
  void UpdateScore(int32_t score);
  // Shows or hides the score: the label and its panel (the label object itself is left active).
  void ShowScore(bool shown);
  void ActivateProgressBar(int32_t level);
  void UpdateProgressBar(float fill);
  void ActivateSideBar();
  void IncrementSideBar(float amount);
  void UpdateSideBar(float fill);
  void DisplayMessage(cw::TextLabel* label, const std::string& text, cw::Color32 color, float time, bool flash,
                      bool countdown);
  void HideMessage(cw::TextLabel* label);
  void ContinueButton();

  static void Reflect(cw::TypeBuilder<UIInGameCanvas>& t);

 private:
  cw::Sequence DisplayMessageRoutine(cw::Ref<cw::TextLabel> label, std::string text, cw::Color32 color, float time,
                                     bool flash, bool countdown);
  cw::SequenceHandle lastRoutine;
};
