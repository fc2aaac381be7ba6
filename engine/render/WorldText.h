#pragma once
// Text standing in the scene, drawn with the shared signed-distance-field font. The text box (boxSize,
// scene units) is centred on the object and lies in its local x-y plane, read from the side the
// object's -z faces (a camera looking along +z at it sees it the right way round).
// fontSize is the em size in scene units; with autoSize the text takes the largest size from
// fontSizeMin to fontSizeMax at which it fits the box.
#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"
// The alignment's content names are declared with the screen text labels; one declaration for both.
#include "engine/ui/TextLabel.h"

namespace cw {

class WorldText : public Component {
public:
    CW_COMPONENT(WorldText)

    std::string text;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float fontSize = 1.0f;
    bool autoSize = false;
    float fontSizeMin = 0.1f;
    float fontSizeMax = 1.0f;
    TextAlignment alignment = TextAlignment::Center;
    Vec2 boxSize{4.0f, 1.5f};

    WorldText();
    ~WorldText() override;

    // The size the text is drawn at: fontSize, or the fitted size with autoSize.
    float EffectiveFontSize() const;

    static void Reflect(TypeBuilder<WorldText>& t);

private:
    size_t registrySlot_ = SIZE_MAX;  // where it stands in RenderRegistry
    mutable std::string fittedText_;
    mutable float fittedSize_ = -1.0f, fittedMin_ = 0.0f, fittedMax_ = 0.0f;
    mutable Vec2 fittedBox_{0.0f, 0.0f};
};

}  // namespace cw
