#pragma once
// Opacity and touch flags for a whole subtree of the screen interface. Opacities multiply down the
// tree; a button reacts only when every group above it (and its own) is interactable; a subtree whose
// group does not block touches lets them through to whatever lies behind.
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace cw {

class ScreenGroup : public Component {
    CW_COMPONENT(ScreenGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksTouches = true;

    static void Reflect(TypeBuilder<ScreenGroup>& t) {
        t.Field("alpha", &ScreenGroup::alpha)
            .Field("interactable", &ScreenGroup::interactable)
            .Field("blocksTouches", &ScreenGroup::blocksTouches);
    }
};

}  // namespace cw
