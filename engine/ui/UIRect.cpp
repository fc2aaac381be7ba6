/*
 * Keeps a field and the transform in step by comparing both with the position they last agreed on.
 */
#include "engine/ui/UIRect.h"

namespace cw {

CW_REGISTER_COMPONENT(UIRect)

void UIRect::Sync() {
    Transform& t = transform();
    const Vec3 local = t.LocalPosition();
    const Vec2 fromTransform(local.x, local.y);
    // The first call takes the field even if the transform differs; the local z is kept.
    if (!synced || anchoredPosition != lastPosition) {
        if (fromTransform != anchoredPosition) t.SetLocalPosition(Vec3(anchoredPosition, local.z));
    } else if (fromTransform != lastPosition) {
        anchoredPosition = fromTransform;
    }
    lastPosition = anchoredPosition;
    synced = true;
}

Vec2 UIRect::AnchoredPosition() {
    Sync();
    return anchoredPosition;
}

void UIRect::SetAnchoredPosition(Vec2 position) {
    anchoredPosition = position;
    Sync();
}

}  // namespace cw
