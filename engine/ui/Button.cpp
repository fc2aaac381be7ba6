/*
 * Resolves a button's binding by name at each press, so components may come and go between
 * presses. A broken binding yields false and a single warning for the button's lifetime.
 */
#include "engine/ui/Button.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Audio.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"

namespace cw {

CW_REGISTER_COMPONENT(Button)

bool Button::Invoke() {
    SceneObject* object = target.Get();
    Component* receiver = nullptr;
    if (object) {
        for (const auto& c : object->Components()) {
            if (c->IsDestroying() || !c->Type()) continue;
            // With no type named, the first component in the object's order that has the method
            // wins.
            if (!targetComponent.empty() && c->Type()->name != targetComponent) continue;
            if (c->Type()->FindMethod(method)) {
                receiver = c.get();
                break;
            }
        }
    }
    if (!receiver) {
        if (!reported) {
            Log::Warning("button \"" + Owner()->name + "\"",
                         !object ? std::string("has no target object")
                                 : "no component on \"" + object->name + "\" has an operation \"" + method + "\"");
            reported = true;
        }
        return false;
    }
    // The count, trace and sound come before the call, so the operation already sees the press
    // counted.
    ++pressCount;
    Trace::Write("ui.press", {{"button", Owner()->name}, {"method", method}});
    if (!sound.empty()) Audio::Play(sound);
    receiver->CallMethod(method);
    return true;
}

}  // namespace cw
