#include "ui/UIStartControl.h"

#include "engine/platform/Input.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSystem.h"
#include "ui/UIMainMenuCanvas.h"

CW_REGISTER_COMPONENT(UIStartControl)

void UIStartControl::Reflect(cw::TypeBuilder<UIStartControl>& t) { t.Field("menu", &UIStartControl::menu); }

void UIStartControl::OnEnable() { fired = false; }

void UIStartControl::OnUpdate() {
  if (fired || !menu) return;
  cw::World* world = cw::World::Current();
  cw::UiSystem* ui = world ? world->GetSystem<cw::UiSystem>() : nullptr;
  if (!ui) return;
  for (int i = 0; i < cw::Input::TouchCount(); ++i) {
    const cw::Touch touch = cw::Input::GetTouch(i);
    if (touch.phase != cw::TouchPhase::Began) continue;
    if (ui->HitTest(touch.position) != Owner()) continue;
    fired = true;
    menu->StartButtonClicked();
    return;
  }
}
