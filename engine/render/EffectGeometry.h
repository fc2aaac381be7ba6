#pragma once
// The camera-facing quads of the scene's trails and particle effects (CPU only; the renderer uploads
// and draws them). A trail is a ribbon through its recorded points, `width` wide at the object and
// narrowing and fading to nothing at its oldest point; particles are quads turned to the camera, streak
// presets stretched along their velocity.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/SpriteQuads.h"

namespace cw {

class TrailRenderer;
class ParticleEffect;

struct ViewBasis {
    Vec3 eye;         // camera position
    Vec3 right, up;   // camera axes in world space
};

class EffectGeometry {
public:
    // One trail's ribbon at game time `now`.
    void AppendTrail(const TrailRenderer& trail, const ViewBasis& view, double now, SpriteQuads& out);
    // Every drawn trail of the live scene.
    void AppendTrails(const ViewBasis& view, double now, SpriteQuads& out);
    // One effect's particles.
    static void AppendParticles(const ParticleEffect& effect, const ViewBasis& view, SpriteQuads& out);
    // Every drawn effect of the live scene whose particles are soft discs (smoke, fire, sparkle) or,
    // with soft false, hard-edged quads (confetti, streaks).
    static void AppendAllParticles(const ViewBasis& view, bool soft, SpriteQuads& out);
    static bool IsSoft(const ParticleEffect& effect);

private:
    std::vector<Vec3> sides_;  // reused for every trail
};

}  // namespace cw
