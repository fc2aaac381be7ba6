/*
 * Picks the size a label is drawn at: the fixed one, or a fitted one cached until the text, box,
 * size limits or wrapping change.
 */
#include "engine/ui/TextLabel.h"

#include "engine/ui/Font.h"

namespace cw {

CW_REGISTER_COMPONENT(TextLabel)

float TextLabel::SizeFor(float boxW, float boxH) {
    if (!autoSize) return fontSize;
    if (fit.text == text && fit.boxW == boxW && fit.boxH == boxH && fit.minSize == fontSizeMin &&
        fit.maxSize == fontSizeMax && fit.wrap == wordWrap) {
        return fit.size;
    }
    // A minimum above the maximum is lowered to it: 40 and 30 search from 30 to 30.
    const float lo = std::min(fontSizeMin, fontSizeMax);
    fit = FitCache{text, boxW, boxH, fontSizeMin, fontSizeMax, wordWrap,
                   Font::Default()->FitSize(text, lo, fontSizeMax, boxW, boxH, wordWrap)};
    return fit.size;
}

}  // namespace cw
