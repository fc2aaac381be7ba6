#include "engine/ui/Canvas.h"

#include "engine/ui/RectLayout.h"

namespace cw {

CW_REGISTER_COMPONENT(Canvas)

float Canvas::ScaleFor(int widthPx, int heightPx) const {
    return RectLayout::CanvasScale(Vec2(static_cast<float>(widthPx), static_cast<float>(heightPx)),
                                   referenceResolution, matchWidthOrHeight);
}

}  // namespace cw
