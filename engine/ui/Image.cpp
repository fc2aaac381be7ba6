/*
 * Keeps the fill fraction within 0..1 on write and again on read, with NaN counting as empty.
 */
#include "engine/ui/Image.h"

#include <cmath>

namespace cw {

CW_REGISTER_COMPONENT(Image)

float Image::FillAmount() const {
    if (std::isnan(fillAmount)) return 0.0f;
    return Clamp01(fillAmount);
}

void Image::SetFillAmount(float amount) {
    fillAmount = std::isnan(amount) ? 0.0f : Clamp01(amount);
}

}  // namespace cw
