#pragma once
// The root of a screen interface tree. Its area is the whole window, measured in canvas units: the
// reference resolution scaled to the window (see RectLayout::CanvasScale), or with portraitColumn a
// portrait column of it (RectLayout::CanvasArea). Canvases draw in increasing
// sortOrder, then in scene order.
// Every canvas is listed from construction to destruction (All), so the interface finds its canvases
// without walking the scene tree each frame.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectLayout.h"

namespace cw {

class Canvas : public Component {
    CW_COMPONENT(Canvas)
public:
    Canvas();
    ~Canvas() override;

    // Every canvas in existence, in creation order (those of template scenes and inactive ones too).
    static const std::vector<Canvas*>& All();

    Vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.0f;  // 0 follows the window width, 1 its height
    int32_t sortOrder = 0;
    // Keep the reference's portrait layout in wider windows (see RectLayout::CanvasArea).
    bool portraitColumn = false;

    // Window pixels per canvas unit for a window of the given size.
    float ScaleFor(int widthPx, int heightPx) const;
    // The scale, the window and the area the children lay out in, for a window of the given size.
    RectLayout::CanvasFrame FrameFor(int widthPx, int heightPx) const;

    static void Reflect(TypeBuilder<Canvas>& t) {
        t.Field("referenceResolution", &Canvas::referenceResolution)
            .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .Field("sortOrder", &Canvas::sortOrder)
            .Field("portraitColumn", &Canvas::portraitColumn);
    }
};

}  // namespace cw
