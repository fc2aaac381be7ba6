#pragma once
// The layout arithmetic of the screen interface, free of scene objects so it can be checked alone.
// Canvas units: the canvas's reference resolution scaled to the window, origin bottom left, y up.
#include "engine/core/Math.h"

namespace cw {

struct UiRectArea {
    Vec2 min{0.0f}, max{0.0f};
    Vec2 Size() const { return max - min; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

namespace RectLayout {

// Canvas units per window pixel are 1 / scale. The scale blends the width ratio and the height ratio
// in log space by match (0 = follow the width, 1 = follow the height), so that halfway between the two
// a window twice as wide and half as tall keeps the same scale.
float CanvasScale(Vec2 windowPx, Vec2 referenceResolution, float match);

// Where a canvas lays out, in canvas units: `window` is the whole window, `area` the part the canvas's
// children are placed in. Normally both are the window, at CanvasScale. With portraitColumn, a window
// wider than the reference's aspect keeps the reference's layout: the scale follows the height and the
// area is a column of the reference's aspect centred in the window (what lies beside it is the 3D view;
// elements that fill the window, such as a dimming backdrop, still reach it). A narrower window follows
// the width as usual, so a tall phone gets more room between the top and bottom edges.
struct CanvasFrame {
    float scale = 1.0f;  // window pixels per canvas unit
    UiRectArea window;
    UiRectArea area;
};
CanvasFrame CanvasArea(Vec2 windowPx, Vec2 referenceResolution, float match, bool portraitColumn);

// Rectangle of a child inside its parent's rectangle: the anchors pick the corners as fractions of the
// parent, sizeDelta grows the anchored area, and the pivot (a fraction of the child) sits at the anchor
// reference point moved by anchoredPosition.
UiRectArea ChildRect(const UiRectArea& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                     Vec2 anchoredPosition, Vec2 sizeDelta);

}  // namespace RectLayout
}  // namespace cw
