/*
 * Stateless arithmetic that turns a window size in pixels into a canvas scale and areas, and
 * places child rectangles inside their parents.
 */
#include "engine/ui/RectLayout.h"

#include <algorithm>
#include <cmath>

namespace cw::RectLayout {

float CanvasScale(Vec2 windowPx, Vec2 referenceResolution, float match) {
    // Guards the divisions and logarithms below; CanvasArea also divides by this result, so it
    // must not be zero.
    if (windowPx.x <= 0.0f || windowPx.y <= 0.0f || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) {
        return 1.0f;
    }
    const float m = std::clamp(match, 0.0f, 1.0f);
    const float logW = std::log2(windowPx.x / referenceResolution.x);
    const float logH = std::log2(windowPx.y / referenceResolution.y);
    // A geometric blend: ratios 4 and 1 at match 0.5 give logs 2 and 0, hence scale 2, where a
    // plain average would give 2.5.
    return std::exp2(logW + (logH - logW) * m);
}

CanvasFrame CanvasArea(Vec2 windowPx, Vec2 referenceResolution, float match, bool portraitColumn) {
    CanvasFrame f;
    const bool valid = windowPx.x > 0.0f && windowPx.y > 0.0f && referenceResolution.x > 0.0f && referenceResolution.y > 0.0f;
    const bool wider = valid && windowPx.x * referenceResolution.y > windowPx.y * referenceResolution.x;
    f.scale = portraitColumn && wider ? windowPx.y / referenceResolution.y : CanvasScale(windowPx, referenceResolution, match);
    f.window.max = Vec2(std::max(windowPx.x, 0.0f), std::max(windowPx.y, 0.0f)) / f.scale;
    f.area = f.window;
    if (portraitColumn && wider) {
        // Reference 100x200 in an 800x400 window: scale 2, window 400 units wide, margin 150, so
        // the area spans x 150 to 250.
        const float margin = (f.window.max.x - referenceResolution.x) * 0.5f;
        f.area.min.x = margin;
        f.area.max.x = margin + referenceResolution.x;
    }
    return f;
}

UiRectArea ChildRect(const UiRectArea& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                     Vec2 anchoredPosition, Vec2 sizeDelta) {
    const Vec2 psize = parent.Size();
    const Vec2 aMin = parent.min + psize * anchorMin;
    const Vec2 aMax = parent.min + psize * anchorMax;
    // Equal anchors leave an empty anchored area, so sizeDelta is the whole size; anchors 0 and 1
    // make it an addition to the parent's size.
    const Vec2 size = (aMax - aMin) + sizeDelta;
    // Reference point: the pivot's place within the anchored area.
    const Vec2 reference = aMin + (aMax - aMin) * pivot;
    const Vec2 pivotPos = reference + anchoredPosition;
    UiRectArea r;
    r.min = pivotPos - size * pivot;
    r.max = r.min + size;
    return r;
}

}  // namespace cw::RectLayout
