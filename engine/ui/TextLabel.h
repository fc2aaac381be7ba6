#pragma once
// Text on the screen interface, laid out in the element's rectangle with the default font. With
// autoSize the size is the largest from fontSizeMin to fontSizeMax at which the text fits the
// rectangle. Disabling the component hides the text.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/TextAlignment.h"

CW_ENUM(cw::TextAlignment, "TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom",
        "BottomRight")

namespace cw {

class TextLabel : public Component {
    CW_COMPONENT(TextLabel)
public:
    std::string text;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float fontSize = 36.0f;
    bool autoSize = false;
    float fontSizeMin = 10.0f;
    float fontSizeMax = 72.0f;
    TextAlignment alignment = TextAlignment::Center;
    bool wordWrap = true;
    bool raycastTarget = false;

    void SetText(const std::string& value) { text = value; }
    const std::string& Text() const { return text; }
    void SetColor(Color c) { color = c; }
    // The size the text is drawn at in a box of the given size (canvas units).
    float SizeFor(float boxW, float boxH);

    static void Reflect(TypeBuilder<TextLabel>& t) {
        t.Field("text", &TextLabel::text)
            .Field("color", &TextLabel::color)
            .Field("fontSize", &TextLabel::fontSize)
            .Field("autoSize", &TextLabel::autoSize)
            .Field("fontSizeMin", &TextLabel::fontSizeMin)
            .Field("fontSizeMax", &TextLabel::fontSizeMax)
            .Field("alignment", &TextLabel::alignment)
            .Field("wordWrap", &TextLabel::wordWrap)
            .Field("raycastTarget", &TextLabel::raycastTarget);
    }

private:
    // Fitting searches over sizes; remember the last answer while nothing it depends on changes.
    struct FitCache {
        std::string text;
        float boxW = -1, boxH = -1, minSize = -1, maxSize = -1;
        bool wrap = false;
        float size = 0;
    } fit;
};

}  // namespace cw
