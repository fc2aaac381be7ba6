#include "engine/render/EffectGeometry.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/TrailRenderer.h"

namespace cw {

void EffectGeometry::AppendTrail(const TrailRenderer& t, const ViewBasis& view, double now, SpriteQuads& out) {
    const auto& pts = t.Points();
    const size_t n = pts.size();
    if (n < 2 || t.time <= 0.0f) return;
    // The ribbon's sideways direction at each point: across the path (taken over both neighbours, so
    // one short step cannot swing it) and across the view. It keeps its sign from point to point, or a
    // ribbon turning towards the camera would twist into a bow tie.
    sides_.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const Vec3 dir = pts[std::min(k + 1, n - 1)].position - pts[k > 0 ? k - 1 : 0].position;
        const Vec3 fallback = k > 0 ? sides_[k - 1] : view.right;
        Vec3 side = SafeNormalize(glm::cross(dir, view.eye - pts[k].position), fallback);
        if (k > 0 && glm::dot(side, sides_[k - 1]) < 0.0f) side = -side;
        sides_[k] = side;
    }
    auto edge = [&](size_t k, Vec3& left, Vec3& right, Color& col) {
        const float age = Clamp01(static_cast<float>((now - pts[k].birth) / t.time));
        const float half = 0.5f * t.width * (1.0f - age);
        left = pts[k].position - sides_[k] * half;
        right = pts[k].position + sides_[k] * half;
        col = t.color;
        col.a *= 1.0f - age;
    };
    Vec3 l0, r0, l1, r1;
    Color c0, c1;
    edge(0, l0, r0, c0);
    for (size_t i = 0; i + 1 < n; ++i) {
        edge(i + 1, l1, r1, c1);
        out.AddQuad({l0, {0, 0}, c0}, {r0, {1, 0}, c0}, {r1, {1, 1}, c1}, {l1, {0, 1}, c1});
        l0 = l1;
        r0 = r1;
        c0 = c1;
    }
}

void EffectGeometry::AppendTrails(const ViewBasis& view, double now, SpriteQuads& out) {
    for (TrailRenderer* t : RenderRegistry<TrailRenderer>::All()) {
        if (RenderRegistry<TrailRenderer>::IsDrawn(t)) AppendTrail(*t, view, now, out);
    }
}

bool EffectGeometry::IsSoft(const ParticleEffect& e) {
    return e.preset == ParticlePreset::SmokePuff || e.preset == ParticlePreset::FireTrail ||
           e.preset == ParticlePreset::Sparkle;
}

void EffectGeometry::AppendParticles(const ParticleEffect& e, const ViewBasis& view, SpriteQuads& out) {
    for (const auto& p : e.Particles()) {
        const float f = Clamp01(p.age / std::max(p.life, 1e-3f));
        Color col = p.color;
        float size = p.size;
        // How each preset changes over a particle's life: smoke swells and fades, fire shrinks and
        // reddens, sparkles shrink and wink out, confetti and streaks fade only at the very end.
        switch (e.preset) {
            case ParticlePreset::SmokePuff: size *= 1.0f + 1.5f * f; col.a *= 1.0f - f; break;
            case ParticlePreset::FireTrail: size *= 1.0f - 0.7f * f; col.g *= 1.0f - 0.6f * f; col.a *= 1.0f - f; break;
            case ParticlePreset::Sparkle: size *= 1.0f - 0.5f * f; col.a *= 1.0f - f * f; break;
            default: col.a *= f > 0.8f ? (1.0f - f) * 5.0f : 1.0f; break;
        }
        Vec3 ax, ay;
        if (e.Stretched()) {
            const Vec3 v = p.velocity;
            ax = SafeNormalize(v, view.up) * (0.4f + glm::length(v) * 0.04f);
            ay = SafeNormalize(glm::cross(v, view.eye - p.position), view.right) * size;
        } else {
            const float ca = std::cos(p.angle), sa = std::sin(p.angle);
            ax = (view.right * ca + view.up * sa) * size;
            ay = (view.up * ca - view.right * sa) * size * (e.preset == ParticlePreset::Confetti ? 0.6f : 1.0f);
        }
        const Vec3 c = p.position;
        out.AddQuad({c - ax - ay, {0, 0}, col}, {c + ax - ay, {1, 0}, col}, {c + ax + ay, {1, 1}, col},
                    {c - ax + ay, {0, 1}, col});
    }
}

void EffectGeometry::AppendAllParticles(const ViewBasis& view, bool soft, SpriteQuads& out) {
    for (ParticleEffect* e : RenderRegistry<ParticleEffect>::All()) {
        if (RenderRegistry<ParticleEffect>::IsDrawn(e) && IsSoft(*e) == soft) AppendParticles(*e, view, out);
    }
}

}  // namespace cw
