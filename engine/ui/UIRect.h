#pragma once
// The layout of a screen element inside its parent's rectangle (see RectLayout::ChildRect).
// The anchored position and the transform's local position (x, y) are kept equal, so tweening either
// moves the element: whichever of the two changed since the last look wins (the field when both did).
// The transform's local scale (x, y) and roll (z rotation) turn and scale the element about its pivot.
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace cw {

class UIRect : public Component {
    CW_COMPONENT(UIRect)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};
    // Covers the whole window whatever the anchors say (a backdrop or dim behind a canvas's portrait
    // column); its children lay out inside it.
    bool fillWindow = false;

    Vec2 AnchoredPosition();
    void SetAnchoredPosition(Vec2 position);
    // Reconciles anchoredPosition with the transform's local position.
    void Sync();

    static void Reflect(TypeBuilder<UIRect>& t) {
        t.Field("anchorMin", &UIRect::anchorMin)
            .Field("anchorMax", &UIRect::anchorMax)
            .Field("pivot", &UIRect::pivot)
            .Field("anchoredPosition", &UIRect::anchoredPosition)
            .Field("sizeDelta", &UIRect::sizeDelta)
            .Field("fillWindow", &UIRect::fillWindow);
    }

private:
    bool synced = false;
    Vec2 lastPosition{0.0f};
};

}  // namespace cw
