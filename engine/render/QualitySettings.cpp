/*
 * Keeps the process-wide shadow resolution and distance, and maps the resolution step to a texel
 * count.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>

namespace cw {
namespace {
ShadowResolution gResolution = ShadowResolution::Medium;
float gShadowDistance = 60.0f;
}  // namespace

void QualitySettings::SetShadowResolution(ShadowResolution resolution) { gResolution = resolution; }
ShadowResolution QualitySettings::GetShadowResolution() { return gResolution; }
int QualitySettings::ShadowMapSize() {
    switch (gResolution) {
        case ShadowResolution::Low: return 512;
        case ShadowResolution::Medium: return 1024;
        case ShadowResolution::High: return 2048;
        case ShadowResolution::VeryHigh: return 4096;
    }
    // Reached only by a value outside the four enumerators, such as a cast integer; it gets the
    // Medium size.
    return 1024;
}
// Clamped to 1..10000, so a distance of 0 is stored as 1.
void QualitySettings::SetShadowDistance(float distance) { gShadowDistance = std::clamp(distance, 1.0f, 10000.0f); }
float QualitySettings::ShadowDistance() { return gShadowDistance; }

}  // namespace cw
