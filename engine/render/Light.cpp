/*
 * Keeps each light registered for its lifetime and picks the first drawn one on request, with
 * nothing cached between calls.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderRegistry.h"

namespace cw {

Light::Light() { RenderRegistry<Light>::Add(this, registrySlot_); }
Light::~Light() { RenderRegistry<Light>::Remove(registrySlot_); }

Light* Light::Main() {
    for (Light* l : RenderRegistry<Light>::All()) {
        if (RenderRegistry<Light>::IsDrawn(l)) return l;
    }
    return nullptr;
}

// Straight down is the fallback when the forward vector cannot be normalised, so callers still get
// a usable direction.
Vec3 Light::Direction() const { return SafeNormalize(Owner()->transform.Forward(), Vec3(0.0f, -1.0f, 0.0f)); }

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength);
}

CW_REGISTER_COMPONENT(Light)

}  // namespace cw
