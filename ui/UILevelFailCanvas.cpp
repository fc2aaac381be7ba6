/*
 * Turns a press of the restart button into a LevelRetryRequested event; rebuilding is left to its
 * subscribers.
 */
#include "ui/UILevelFailCanvas.h"

#include "events/GameEvents.h"


CW_REGISTER_COMPONENT(UILevelFailCanvas)

void UILevelFailCanvas::Reflect(cw::TypeBuilder<UILevelFailCanvas>& t) {
  t.Method("RestartButton", &UILevelFailCanvas::RestartButton);
}

void UILevelFailCanvas::RestartButton() {
  cw::EventChannel<LevelRetryRequested>::Publish({});
}
