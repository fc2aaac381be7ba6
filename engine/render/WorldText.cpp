/*
 * Registers text components for the renderer and works out the size their text is drawn at. With
 * autoSize the size comes from the font's fitting routine and is kept in mutable fields until the
 * text, limits or box change.
 */
#include "engine/render/WorldText.h"

#include <algorithm>

#include "engine/render/RenderRegistry.h"
#include "engine/ui/Font.h"

namespace cw {

WorldText::WorldText() { RenderRegistry<WorldText>::Add(this, registrySlot_); }
WorldText::~WorldText() { RenderRegistry<WorldText>::Remove(registrySlot_); }

// A negative fittedSize_ means nothing has been fitted yet. The cache is written from a const
// method without a lock, so calls on one object must not overlap across threads.
float WorldText::EffectiveFontSize() const {
    if (!autoSize) return std::max(fontSize, 0.0f);
    // Limits given in the wrong order are swapped: 3 and 1 are fitted as 1 to 3.
    const float lo = std::max(0.0f, std::min(fontSizeMin, fontSizeMax));
    const float hi = std::max(fontSizeMin, fontSizeMax);
    // Fitting measures the text many times; labels rarely change, so remember the last answer.
    if (fittedSize_ < 0.0f || fittedText_ != text || fittedMin_ != lo || fittedMax_ != hi || fittedBox_ != boxSize) {
        fittedSize_ = Font::Default()->FitSize(text, lo, hi, boxSize.x, boxSize.y);
        fittedText_ = text;
        fittedMin_ = lo;
        fittedMax_ = hi;
        fittedBox_ = boxSize;
    }
    return fittedSize_;
}

void WorldText::Reflect(TypeBuilder<WorldText>& t) {
    t.Field("text", &WorldText::text)
        .Field("color", &WorldText::color)
        .Field("fontSize", &WorldText::fontSize)
        .Field("autoSize", &WorldText::autoSize)
        .Field("fontSizeMin", &WorldText::fontSizeMin)
        .Field("fontSizeMax", &WorldText::fontSizeMax)
        .Field("alignment", &WorldText::alignment)
        .Field("boxSize", &WorldText::boxSize);
}

CW_REGISTER_COMPONENT(WorldText)

}  // namespace cw
