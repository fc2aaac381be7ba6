/*
 * Shows the menu's state and turns its buttons into events. ShowLevelsProgressBar reads the
 * current level from GameState and paints a strip of five levels around it, while
 * ShowLoadingMessage swaps the loading caption for an error text and back. The two switches keep
 * their state in different places: sound is read from the audio system and saved here, vibration
 * is read from GameState and handed on by event. A start press is published too, and the menu
 * itself changes nothing in GameState.
 */
#include "ui/UIMainMenuCanvas.h"

#include <array>

#include "engine/platform/Audio.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SaveStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "events/GameEvents.h"
#include "events/GameState.h"
#include "ui/NumberFormat.h"

CW_REGISTER_COMPONENT(UIMainMenuCanvas)

namespace {

// Saved switch of the sound: on unless the player turned it off.
constexpr const char* kSoundOffKey = "SoundOff";

void Show(const cw::Ref<cw::SceneObject>& object, bool active) {
  if (object) object->SetActive(active);
}

void Paint(const cw::Ref<cw::Image>& image, cw::Color32 color) {
  if (image) image->color = cw::ToColor(color);
}

}  // namespace

void UIMainMenuCanvas::Reflect(cw::TypeBuilder<UIMainMenuCanvas>& t) {
  t.Field("loadingScreen", &UIMainMenuCanvas::loadingScreen)
      .Field("slideToStart", &UIMainMenuCanvas::slideToStart)
      .Field("vibrateOnSprite", &UIMainMenuCanvas::vibrateOnSprite)
      .Field("vibrateOffSprite", &UIMainMenuCanvas::vibrateOffSprite)
      .Field("vibrateButton", &UIMainMenuCanvas::vibrateButton)
      .Field("soundOnSprite", &UIMainMenuCanvas::soundOnSprite)
      .Field("soundOffSprite", &UIMainMenuCanvas::soundOffSprite)
      .Field("soundButton", &UIMainMenuCanvas::soundButton)
      .Field("coinsAmountObject", &UIMainMenuCanvas::coinsAmountObject)
      .Field("coinsAmountLabel", &UIMainMenuCanvas::coinsAmountLabel)
      .Field("levelsProgresBar", &UIMainMenuCanvas::levelsProgresBar)
      .Field("level1Square", &UIMainMenuCanvas::level1Square)
      .Field("level2Square", &UIMainMenuCanvas::level2Square)
      .Field("level3Square", &UIMainMenuCanvas::level3Square)
      .Field("level4Square", &UIMainMenuCanvas::level4Square)
      .Field("level5Square", &UIMainMenuCanvas::level5Square)
      .Field("connector1", &UIMainMenuCanvas::connector1)
      .Field("connector2", &UIMainMenuCanvas::connector2)
      .Field("connector3", &UIMainMenuCanvas::connector3)
      .Field("connector4", &UIMainMenuCanvas::connector4)
      .Field("level1Text", &UIMainMenuCanvas::level1Text)
      .Field("level2Text", &UIMainMenuCanvas::level2Text)
      .Field("level3Text", &UIMainMenuCanvas::level3Text)
      .Field("level4Text", &UIMainMenuCanvas::level4Text)
      .Field("level5Text", &UIMainMenuCanvas::level5Text)
      .Field("passedColor", &UIMainMenuCanvas::passedColor)
      .Field("currentColor", &UIMainMenuCanvas::currentColor)
      .Field("nextColor", &UIMainMenuCanvas::nextColor)
      .Field("connnectorColor", &UIMainMenuCanvas::connnectorColor)
      .Method("ShowLevelsProgressBar", &UIMainMenuCanvas::ShowLevelsProgressBar)
      .Method("SwitchVibrateButton", &UIMainMenuCanvas::SwitchVibrateButton)
      .Method("SwitchSoundButton", &UIMainMenuCanvas::SwitchSoundButton)
      .Method("StartButtonClicked", &UIMainMenuCanvas::StartButtonClicked);
}

void UIMainMenuCanvas::ShowLevelsProgressBar() {
  // A level was built: the loading screen's failure message, if any, no longer applies.
  if (loadingScreen) {
    // Done before the level is looked at, so the caption is restored for level 0 as well.
    if (cw::SceneObject* message = loadingScreen->FindPath(UIMainMenuCanvas::kLoadingMessagePath)) message->SetActive(false);
    if (cw::SceneObject* caption = loadingScreen->FindPath(UIMainMenuCanvas::kLoadingCaptionPath)) caption->SetActive(true);
  }

  const int32_t level = GameState::instance ? GameState::instance->currentLevel : 0;
  // Level 0, which also stands in when there is no GameState, shows the start prompt without the
  // strip or the switches.
  if (level == 0) {
    Show(levelsProgresBar, false);
    Show(slideToStart, true);
    Show(vibrateButton, false);
    Show(soundButton, false);
    return;
  }
  Show(levelsProgresBar, true);
  Show(vibrateButton, true);
  Show(soundButton, true);

  // Levels are shown in blocks of five, and a multiple of five must close its block instead of
  // opening the next, hence the subtraction. Level 7 gives first 6 and pos 2; level 10 gives first
  // 5 x (2 - 1) + 1 = 6 and pos 5.
  const int32_t first = 5 * (level / 5 - (level % 5 == 0 ? 1 : 0)) + 1;
  const int32_t pos = level - first + 1;

  // The arrays hold pointers to the fields, so the loops below can go by position without copying
  // the references.
  const std::array<cw::Ref<cw::TextLabel>*, 5> texts{&level1Text, &level2Text, &level3Text, &level4Text,
                                                      &level5Text};
  const std::array<cw::Ref<cw::Image>*, 5> squares{&level1Square, &level2Square, &level3Square, &level4Square,
                                                    &level5Square};
  const std::array<cw::Ref<cw::Image>*, 4> connectors{&connector1, &connector2, &connector3, &connector4};

  for (int k = 1; k <= 5; ++k) {
    // Widened to 64 bits so that adding to a very high level number cannot overflow.
    if (*texts[k - 1]) (*texts[k - 1])->SetText(NumberFormat::Integer(static_cast<int64_t>(first) + k - 1));
    // With pos 2 the first square is passed, the second current and the last three next.
    Paint(*squares[k - 1], k < pos ? passedColor : k == pos ? currentColor : nextColor);
  }
  // Connector k leads on from square k, so it is coloured once that level is passed: one connector
  // at pos 2, all four at pos 5.
  for (int k = 1; k <= 4; ++k) Paint(*connectors[k - 1], k < pos ? connnectorColor : nextColor);

  Show(slideToStart, true);
}

// Applies a given state without publishing it; SwitchVibrateButton is the one that reports a
// choice. Haptics are set even when the button has no image.
void UIMainMenuCanvas::SwitchVibrate(bool off) {
  cw::Image* image = vibrateButton ? vibrateButton->GetComponent<cw::Image>() : nullptr;
  if (image) image->SetSprite(off ? vibrateOffSprite : vibrateOnSprite);
  cw::Haptics::SetEnabled(!off);
}

void UIMainMenuCanvas::SwitchVibrateButton() {
  const GameState* game = GameState::instance;
  if (!game) return;
  cw::Image* image = vibrateButton ? vibrateButton->GetComponent<cw::Image>() : nullptr;
  // The new state is the opposite of the stored one, and the stored one is not written here. The
  // next press toggles back only if a listener to VibrateSwitched has updated vibrateOff.
  const bool off = !game->vibrateOff;
  cw::Haptics::SetEnabled(!off);
  if (image) image->SetSprite(off ? vibrateOffSprite : vibrateOnSprite);
  // A sample pulse confirms switching on; haptics have to be enabled before it is played.
  if (!off) cw::Haptics::Play(cw::HapticPreset::Selection);
  // The game controller keeps the choice and saves it.
  cw::EventChannel<VibrateSwitched>::Publish({off});
}

void UIMainMenuCanvas::OnCreate() {
  // The saved switch is applied before the music is started, so a player who turned sound off is
  // not met by it.
  SwitchSound(cw::SaveStore::Instance().GetBool(kSoundOffKey, false));
  cw::Audio::PlayMusic();
}

// Sets the picture and the audio but saves nothing, which lets OnCreate use it to apply the stored
// value.
void UIMainMenuCanvas::SwitchSound(bool off) {
  cw::Image* image = soundButton ? soundButton->GetComponent<cw::Image>() : nullptr;
  if (image) image->SetSprite(off ? soundOffSprite : soundOnSprite);
  cw::Audio::SetEnabled(!off);
}

void UIMainMenuCanvas::SwitchSoundButton() {
  // Sound that is enabled now is to be turned off, so the current state is directly the new value
  // of off.
  const bool off = cw::Audio::IsEnabled();
  SwitchSound(off);
  cw::SaveStore::Instance().SetBool(kSoundOffKey, off);
  cw::EventChannel<SoundSwitched>::Publish({off});
}

void UIMainMenuCanvas::StartButtonClicked() {
  cw::EventChannel<GameStartRequested>::Publish({});
}

void UIMainMenuCanvas::UpdateCoinsAmount(float amount) {
  if (coinsAmountLabel) coinsAmountLabel->SetText(NumberFormat::InvariantNoDecimals(amount));
}

void UIMainMenuCanvas::ShowLoadingMessage(const std::string& text) {
  if (!loadingScreen) return;
  loadingScreen->SetActive(true);
  // The caption and the message take turns: an empty text shows the caption and hides the message,
  // any other text does the reverse. The loading screen is brought up in both cases.
  if (cw::SceneObject* caption = loadingScreen->FindPath(UIMainMenuCanvas::kLoadingCaptionPath)) caption->SetActive(text.empty());
  cw::SceneObject* message = loadingScreen->FindPath(UIMainMenuCanvas::kLoadingMessagePath);
  if (!message) return;
  // The text is set before the message is activated, so an earlier text does not flash up.
  if (auto* label = message->GetComponentInChildren<cw::TextLabel>(true)) label->SetText(text);
  message->SetActive(!text.empty());
}
