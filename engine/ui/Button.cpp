#include "engine/ui/Button.h"

#include <cstdio>

#include "engine/core/Trace.h"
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
            if (!targetComponent.empty() && c->Type()->name != targetComponent) continue;
            if (c->Type()->FindMethod(method)) {
                receiver = c.get();
                break;
            }
        }
    }
    if (!receiver) {
        if (!reported) {
            std::fprintf(stderr, "button \"%s\": %s\n", Owner()->name.c_str(),
                         !object ? "has no target object"
                                 : ("no component on \"" + object->name + "\" has an operation \"" + method + "\"").c_str());
            reported = true;
        }
        return false;
    }
    ++pressCount;
    Trace::Write("ui.press", {{"button", Owner()->name}, {"method", method}});
    receiver->CallMethod(method);
    return true;
}

}  // namespace cw
