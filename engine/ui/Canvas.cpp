#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/ui/RectLayout.h"

namespace cw {

namespace {

// Canvases of templates cached in statics are destroyed at exit, possibly after this list; once it is
// gone they leave without touching it.
bool listGone = false;

struct CanvasList {
    std::vector<Canvas*> items;
    ~CanvasList() { listGone = true; }
};

CanvasList& List() {
    static CanvasList list;
    return list;
}

}  // namespace

CW_REGISTER_COMPONENT(Canvas)

Canvas::Canvas() {
    if (!listGone) List().items.push_back(this);
}

Canvas::~Canvas() {
    if (listGone) return;
    // A handful of canvases at most: a search from the back (the newest go first) is enough.
    auto& items = List().items;
    auto it = std::find(items.rbegin(), items.rend(), this);
    if (it != items.rend()) items.erase(std::next(it).base());
}

const std::vector<Canvas*>& Canvas::All() { return List().items; }

float Canvas::ScaleFor(int widthPx, int heightPx) const { return FrameFor(widthPx, heightPx).scale; }

RectLayout::CanvasFrame Canvas::FrameFor(int widthPx, int heightPx) const {
    return RectLayout::CanvasArea(Vec2(static_cast<float>(widthPx), static_cast<float>(heightPx)), referenceResolution,
                                  matchWidthOrHeight, portraitColumn);
}

}  // namespace cw
