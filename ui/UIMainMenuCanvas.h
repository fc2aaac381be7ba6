// The main menu: the loading screen, the level strip, the start prompt and the vibration and sound
// switches.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace cw {
class TextLabel;
class Image;
class Sprite;
}  // namespace cw

class UIMainMenuCanvas : public cw::Component {
  CW_COMPONENT(UIMainMenuCanvas)

 public:
  // The loading screen's children, found by name: the message shown when a level cannot be built, and
  // the "loading" caption it replaces while it is shown.
  static constexpr const char* kLoadingMessagePath = "LoadingMessage";
  static constexpr const char* kLoadingCaptionPath = "LoadingText";

  cw::Ref<cw::SceneObject> loadingScreen;
  cw::Ref<cw::SceneObject> slideToStart;
  std::shared_ptr<cw::Sprite> vibrateOnSprite;
  std::shared_ptr<cw::Sprite> vibrateOffSprite;
  cw::Ref<cw::SceneObject> vibrateButton;
  std::shared_ptr<cw::Sprite> soundOnSprite;
  std::shared_ptr<cw::Sprite> soundOffSprite;
  cw::Ref<cw::SceneObject> soundButton;
  cw::Ref<cw::SceneObject> coinsAmountObject;
  cw::Ref<cw::TextLabel> coinsAmountLabel;
  cw::Ref<cw::SceneObject> levelsProgresBar;
  cw::Ref<cw::Image> level1Square, level2Square, level3Square, level4Square, level5Square;
  cw::Ref<cw::Image> connector1, connector2, connector3, connector4;
  cw::Ref<cw::TextLabel> level1Text, level2Text, level3Text, level4Text, level5Text;
  cw::Color32 passedColor, currentColor, nextColor, connnectorColor;

  void ShowLevelsProgressBar();
  void SwitchVibrate(bool off);
  void SwitchVibrateButton();
  // Sound on or off as the save store has it (on for a new player), and the music started.
  void OnCreate() override;
  void SwitchSound(bool off);
  void SwitchSoundButton();
  void StartButtonClicked();
  void UpdateCoinsAmount(float amount);
  // Shown on the loading screen when a level cannot be built (the game keeps running).
  void ShowLoadingMessage(const std::string& text);

  static void Reflect(cw::TypeBuilder<UIMainMenuCanvas>& t);
};
