/*
 * Holds the scene-wide sky, ambient and fog values in one state object behind static accessors, so
 * Reset() can restore them all by assigning a fresh one.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>

#include "engine/render/Material.h"

namespace cw {
namespace {
struct SettingsState {
    std::shared_ptr<Material> sky;
    Color ambientSky{0.55f, 0.58f, 0.65f, 1.0f};
    Color ambientGround{0.32f, 0.30f, 0.28f, 1.0f};
    bool fog = true;
    float fogStart = 40.0f, fogEnd = 160.0f;
};
// Built on first use, so the settings can be reached even while other statics are being
// initialised.
SettingsState& S() {
    static SettingsState s;
    return s;
}
}  // namespace

void RenderSettings::SetSkyMaterial(std::shared_ptr<Material> material) { S().sky = std::move(material); }
const std::shared_ptr<Material>& RenderSettings::SkyMaterial() { return S().sky; }
void RenderSettings::SetAmbient(Color sky, Color ground) {
    S().ambientSky = sky;
    S().ambientGround = ground;
}
Color RenderSettings::AmbientSky() { return S().ambientSky; }
Color RenderSettings::AmbientGround() { return S().ambientGround; }
void RenderSettings::SetFog(bool enabled, float startDistance, float endDistance) {
    S().fog = enabled;
    // The start is clamped first because the end is measured from the stored value: SetFog(true,
    // 50, 20) keeps 50 and 50.01.
    S().fogStart = std::max(0.0f, startDistance);
    // An end at or before the start would divide by zero in the shader; keep a sliver between them.
    S().fogEnd = std::max(S().fogStart + 0.01f, endDistance);
}
bool RenderSettings::FogEnabled() { return S().fog; }
float RenderSettings::FogStart() { return S().fogStart; }
float RenderSettings::FogEnd() { return S().fogEnd; }
// Also releases this state's hold on the sky material.
void RenderSettings::Reset() { S() = SettingsState{}; }

}  // namespace cw
