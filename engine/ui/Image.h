#pragma once
// A coloured, optionally textured rectangle of the screen interface; with a fill method only a part of
// it shows (progress bars, the reward icon). The fill amount always lies in 0..1.
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/ImageMesh.h"
#include "engine/ui/Sprite.h"

CW_ENUM(cw::FillMethod, "None", "Horizontal", "Vertical", "Radial360")

namespace cw {

class Image : public Component {
    CW_COMPONENT(Image)
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    std::shared_ptr<Sprite> sprite;  // none: plain colour
    FillMethod fillMethod = FillMethod::None;
    int32_t fillOrigin = 0;      // horizontal 0 left / 1 right; vertical 0 bottom / 1 top; radial 0 bottom, 1 right, 2 top, 3 left
    bool fillClockwise = true;
    bool raycastTarget = true;   // catches touches (a button's picture, a blocking panel)

    void SetSprite(std::shared_ptr<Sprite> s) { sprite = std::move(s); }
    float FillAmount() const;
    void SetFillAmount(float amount);  // stored clamped to 0..1

    ImageFill Fill() const { return ImageFill{fillMethod, FillAmount(), fillOrigin, fillClockwise}; }

    static void Reflect(TypeBuilder<Image>& t) {
        t.Field("color", &Image::color)
            .Field("sprite", &Image::sprite)
            .Field("fillMethod", &Image::fillMethod)
            .Field("fillAmount", &Image::fillAmount)
            .Field("fillOrigin", &Image::fillOrigin)
            .Field("fillClockwise", &Image::fillClockwise)
            .Field("raycastTarget", &Image::raycastTarget);
    }

private:
    float fillAmount = 1.0f;  // content may hold anything; FillAmount() reads it clamped
};

}  // namespace cw
