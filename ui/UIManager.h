// The screen switcher: owns the five screens' groups and switches between them with opacity fades.
// Reached as UIManager::instance, a front door to the one instance the engine holds; the screens through
// its fields.
#pragma once

#include <vector>

#include "engine/scene/Sequence.h"
#include "engine/scene/Component.h"
#include "engine/scene/SingletonComponent.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace cw {
class ScreenGroup;
}

class UIInGameCanvas;
class UIMainMenuCanvas;
class UILevelFailCanvas;
class UILevelCompleteCanvas;

class UIManager : public cw::SingletonComponent<UIManager> {
  CW_COMPONENT(UIManager)

 public:
  enum class CanvasName { InGameCanvas = 0, MainMenuCanvas = 1, LevelFailCanvas = 2, LevelCompleteCanvas = 3, GradualUnlockCanvas = 4 };

  static constexpr cw::InstanceDoor<UIManager> instance{};

  float fadeTime = 0.25f;
  std::vector<cw::Ref<cw::ScreenGroup>> canvasGroups;
  cw::Ref<UIInGameCanvas> uIInGameCanvas;
  cw::Ref<UIMainMenuCanvas> uIMainMenuCanvas;
  cw::Ref<UILevelFailCanvas> uILevelFailCanvas;
  cw::Ref<UILevelCompleteCanvas> uILevelCompleteCanvas;

  void OnCreate() override;
  void SwitchToCanvas(CanvasName canvasName);

  static void Reflect(cw::TypeBuilder<UIManager>& t);

 private:
  cw::Sequence SwitchToCanvasRoutine(CanvasName canvasName);
};

CW_ENUM(UIManager::CanvasName, "InGameCanvas", "MainMenuCanvas", "LevelFailCanvas", "LevelCompleteCanvas",
        "GradualUnlockCanvas")
