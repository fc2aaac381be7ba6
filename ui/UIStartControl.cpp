/*
 * Turns a finger landing on the owning element into a call, by name, on another object's
 * component. The name is checked once at start, then looked up again for each touch that hits.
 */
#include "ui/UIStartControl.h"

#include "engine/core/ContentErrors.h"
#include "engine/platform/Input.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSystem.h"

CW_REGISTER_COMPONENT(UIStartControl)

namespace {

// Stops at the first live component that accepts the call, so a second one with the same operation
// is not run.
bool CallOn(cw::SceneObject* object, const std::string& method) {
  for (const auto& c : object->Components()) {
    if (!c->IsDestroying() && c->CallMethod(method)) return true;
  }
  return false;
}

// Looks the name up without calling it, so the start check has no side effects.
bool HasMethod(cw::SceneObject* object, const std::string& method) {
  for (const auto& c : object->Components()) {
    if (c->Type() && c->Type()->FindMethod(method)) return true;
  }
  return false;
}

}  // namespace

void UIStartControl::Reflect(cw::TypeBuilder<UIStartControl>& t) {
  t.Field("target", &UIStartControl::target).Field("method", &UIStartControl::method);
}

void UIStartControl::OnStart() {
  if (!target || !HasMethod(target.Get(), method)) {
    cw::ContentErrors::Report(Owner()->name + ": UIStartControl", "method",
                              "no component of the target has an operation \"" + method + "\"; the control does nothing");
  }
}

void UIStartControl::OnUpdate() {
  cw::SceneObject* receiver = target.Get();
  if (!receiver) return;
  cw::World* world = cw::World::Current();
  cw::UiSystem* ui = world ? world->GetSystem<cw::UiSystem>() : nullptr;
  if (!ui) return;
  for (int i = 0; i < cw::Input::TouchCount(); ++i) {
    const cw::Touch touch = cw::Input::GetTouch(i);
    if (touch.phase != cw::TouchPhase::Began) continue;
    if (ui->HitTest(touch.position) != Owner()) continue;
    CallOn(receiver, method);
    // Two fingers landing in the same frame still make one call.
    return;
  }
}
