#pragma once
// A particle effect from a preset. Burst presets (Confetti, SmokePuff, Sparkle) emit once each time the
// effect is enabled (its object activated); continuous presets (SpeedStreaks, FireTrail) emit while it
// is active. Particles live in world space, so they stay behind when the object moves on; they are
// simulated in OnUpdate (also in --headless, where nothing draws them).
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace cw {

enum class ParticlePreset { Confetti, SmokePuff, SpeedStreaks, FireTrail, Sparkle };

}  // namespace cw

CW_ENUM(cw::ParticlePreset, "Confetti", "SmokePuff", "SpeedStreaks", "FireTrail", "Sparkle")

namespace cw {

class ParticleEffect : public Component {
public:
    CW_COMPONENT(ParticleEffect)

    struct Particle {
        Vec3 position, velocity;
        Color color;
        float size = 0.1f, age = 0.0f, life = 1.0f, spin = 0.0f, angle = 0.0f;
    };

    ParticlePreset preset = ParticlePreset::Confetti;
    float scale = 1.0f;  // multiplies sizes, speeds and emission area

    ParticleEffect();
    ~ParticleEffect() override;

    void OnEnable() override;
    void OnUpdate() override;
    // Particles of an effect switched off vanish with it.
    void OnDisable() override { particles_.clear(); }

    bool IsContinuous() const { return preset == ParticlePreset::SpeedStreaks || preset == ParticlePreset::FireTrail; }
    // Emits a burst now (what enabling does for burst presets).
    void Burst();
    // Advances the particles by dt seconds (OnUpdate passes the frame time).
    void Simulate(float dt);
    const std::vector<Particle>& Particles() const { return particles_; }
    // Streak presets are drawn stretched along their velocity.
    bool Stretched() const { return preset == ParticlePreset::SpeedStreaks; }

    static void Reflect(TypeBuilder<ParticleEffect>& t);

private:
    size_t registrySlot_ = SIZE_MAX;  // where it stands in RenderRegistry
    void Emit(int count);
    float Rand(float a, float b);

    std::vector<Particle> particles_;
    float emitDebt_ = 0.0f;
    uint32_t rng_ = 0x9E3779B9u;
};

}  // namespace cw
