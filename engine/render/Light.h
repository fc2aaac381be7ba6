#pragma once
// A directional light: shines along its object's forward (+z). The renderer uses the first drawn one;
// with shadows on it casts the scene's shadow map.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace cw {

class Light : public Component {
public:
    CW_COMPONENT(Light)

    Color color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;
    bool shadows = true;
    float shadowStrength = 0.75f;  // 0 = shadows invisible, 1 = only ambient light in shadow

    Light();
    ~Light() override;

    // The first drawn light, or nullptr.
    static Light* Main();
    Vec3 Direction() const;

    static void Reflect(TypeBuilder<Light>& t);

private:
    size_t registrySlot_ = SIZE_MAX;  // where it stands in RenderRegistry
};

}  // namespace cw
