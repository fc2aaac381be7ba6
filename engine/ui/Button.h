#pragma once
// A control that calls an operation of a component when pressed. The binding is content: the target
// scene object, optionally the component type on it, and the name of an operation registered with
// TypeBuilder::Method. A press counts only while the button, its object and every screen group above
// it are interactable.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace cw {

class Button : public Component {
    CW_COMPONENT(Button)
public:
    Ref<SceneObject> target;
    std::string targetComponent;  // type name; empty = the first component that has the method
    std::string method;
    bool interactable = true;
    std::string sound = "ui_click";  // the effect a press plays; empty for none

    // Runs the bound operation; false (with a message naming the button) when the binding is broken.
    bool Invoke();
    int32_t PressCount() const { return pressCount; }

    static void Reflect(TypeBuilder<Button>& t) {
        t.Field("target", &Button::target)
            .Field("targetComponent", &Button::targetComponent)
            .Field("method", &Button::method)
            .Field("interactable", &Button::interactable)
            .Field("sound", &Button::sound);
    }

private:
    int32_t pressCount = 0;
    bool reported = false;
};

}  // namespace cw
