#pragma once
// Global quality switches. The shadow map's resolution is one of four steps, lowest to highest.
namespace cw {

enum class ShadowResolution { Low, Medium, High, VeryHigh };

class QualitySettings {
public:
    static void SetShadowResolution(ShadowResolution resolution);
    static ShadowResolution GetShadowResolution();
    // Side of the square shadow map in texels: 512, 1024, 2048, 4096.
    static int ShadowMapSize();
    // How far from the camera shadows are drawn, in scene units.
    static void SetShadowDistance(float distance);
    static float ShadowDistance();
};

}  // namespace cw
