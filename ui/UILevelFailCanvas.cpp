#include "ui/UILevelFailCanvas.h"

#include "game/GameManager.h"

CW_REGISTER_COMPONENT(UILevelFailCanvas)

void UILevelFailCanvas::Reflect(cw::TypeBuilder<UILevelFailCanvas>& t) {
  t.Method("RestartButton", &UILevelFailCanvas::RestartButton);
}

void UILevelFailCanvas::RestartButton() {
  if (GameManager::instance) GameManager::instance->ResetLevel();
}
