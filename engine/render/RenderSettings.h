#pragma once
// Scene-wide look: the sky material (its "_Color2" is the horizon colour, its main colour the zenith),
// ambient light and distance fog. Fog fades into the sky's horizon colour, or into the camera's
// background colour when there is no sky material.
#include <memory>

#include "engine/core/Math.h"

namespace cw {

class Material;

class RenderSettings {
public:
    static void SetSkyMaterial(std::shared_ptr<Material> material);
    static const std::shared_ptr<Material>& SkyMaterial();

    // Hemisphere ambient: sky colour from above, ground colour from below.
    static void SetAmbient(Color sky, Color ground);
    static Color AmbientSky();
    static Color AmbientGround();

    static void SetFog(bool enabled, float startDistance, float endDistance);
    static bool FogEnabled();
    static float FogStart();
    static float FogEnd();

    // Back to the defaults (no sky material, soft ambient, fog from 40 to 160 units).
    static void Reset();
};

}  // namespace cw
